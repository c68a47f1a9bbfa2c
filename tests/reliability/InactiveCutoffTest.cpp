// The program run as the host runs it, with an inactive cut-off that names no
// real day under mm/dd/yyyy: it was once rolled over into another date, and the
// students who left before that date vanished from the student files while the
// run reported success. Now the run warns, applies no cut-off and writes what a
// run without the option writes.
#include <filesystem>
#include <string>

#include "RunSupport.h"

using namespace reliability;

namespace {

class InactiveCutoffTest : public ReliabilityTest {};

// The text of every log file below folder.
std::string Logs(const std::string& folder) {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".log") text += ReadBytes(entry.path().string());
    return text;
}

TEST_F(InactiveCutoffTest, AnImpossibleCutoffIsWarnedAboutAndLeavesEveryStudentIn) {
    // Day first by mistake (once 2028-07-08), and 30 February (once 2026-03-02).
    for (const std::string text : {"31/08/2026", "02/30/2026"}) {
        SCOPED_TRACE(text);
        const std::string name = "cutoff-" + std::to_string(text[1] - '0');
        const std::string folder = CopyOfBase(name);
        const std::string logs = ScratchFolder() + name + "-logs";
        std::vector<std::string> args = RunArguments(folder, logs);
        args.push_back("--inactivedate=" + text);

        const RunResult result = RunBridge(args, RunOptions());

        ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_NE(Logs(logs).find("Inactive cut-off date \"" + text +
                                  "\" is not a date (mm/dd/yyyy); no cut-off is applied."),
                  std::string::npos);
        ExpectSameAsReference(folder);
    }
}

}  // namespace
