// A log file the system stops taking lines for in the middle of a run (a full
// disk; here a limit on the size of every file the run writes, which the system
// enforces as a full device is enforced: the write is refused, with EFBIG). The
// log cannot hold its own failure, and was said only as a console "log" record,
// so with the console off ("consoleoff", "extract") it was said nowhere. The
// first refused line is now an "error" record on standard error, once, in every
// log style; the run itself goes on and its files are whole.
#include <filesystem>
#include <string>

#include "RunSupport.h"

using namespace reliability;

namespace {

class RefusedLogTest : public ReliabilityTest {};

// Well above every file the run writes for the host, well below its log.
const long long kLimit = 256 * 1024;

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

TEST_F(RefusedLogTest, TheFirstRefusedLineIsAnErrorRecordInEveryLogStyle) {
    for (const char* style : {"", "consoleoff", "extract"}) {
        SCOPED_TRACE(std::string("--log=") + style);
        const std::string name = std::string("refused-") + (*style ? style : "both");
        const std::string folder = CopyOfBase(name);
        const std::string logs = ScratchFolder() + name + "-logs";
        std::vector<std::string> args = RunArguments(folder, logs);
        if (*style) args.push_back(std::string("--log=") + style);
        RunOptions limited;
        limited.fileSizeLimit = kLimit;

        const RunResult run = RunBridge(args, limited);

        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::string log;
        for (const auto& entry : std::filesystem::directory_iterator(logs)) log = entry.path().string();
        ASSERT_EQ(std::filesystem::file_size(log), static_cast<uintmax_t>(kLimit)) << log;
        EXPECT_EQ(Count(run.err, "Log File Error"), 1u) << run.err;
        EXPECT_NE(run.err.find("error\tLog File Error\tCould not write to: " + log + " (File too large)\n"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.out.find("Could not write to"), std::string::npos);
        ExpectSameAsReference(folder);
    }
}

}  // namespace
