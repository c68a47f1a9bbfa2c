// A run for a school or district that the SIS does not hold once succeeded with
// empty student and staff files, after deleting the last good run's update files
// and attendance cache (the school "changed"): a host importing them emptied its
// roster. Such a run now fails before anything in the output folder is deleted or
// written, naming the district and school it was given, and the next run of the
// right school is no configuration change.
#include <filesystem>
#include <string>
#include <vector>

#include "RunSupport.h"

using namespace reliability;
namespace fs = std::filesystem;

namespace {

class UnknownSchoolTest : public ReliabilityTest {};

// Every file below folder with its bytes, the attendance cache included; the
// status files and log copies aside, which every run writes anew.
Files Everything(const std::string& folder) {
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.path().extension() == ".log" || name == "Data ExtractorStatus.tmp" ||
            name == "finished_bridge.tmp" || name == "ZazozaDtatus.tmp")
            continue;
        files[name] = ReadBytes(entry.path().string());
    }
    return files;
}

// The text of every log file in folder.
std::string Logs(const std::string& folder) {
    std::string text;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".log") text += ReadBytes(entry.path().string());
    return text;
}

// RunArguments with another district and school.
std::vector<std::string> ArgumentsFor(const std::string& folder, const std::string& logs, const std::string& district,
                                      const std::string& school) {
    std::vector<std::string> args = RunArguments(folder, logs);
    for (std::string& arg : args) {
        if (arg.rfind("--district=", 0) == 0) arg = "--district=" + district;
        if (arg.rfind("--school=", 0) == 0) arg = "--school=" + school;
    }
    return args;
}

TEST_F(UnknownSchoolTest, ARunForASchoolTheSisDoesNotHoldFailsAndChangesNothing) {
    // The sample's school 1 (code 101) is in district 1.
    const struct {
        const char* what;
        const char* district;
        const char* school;
    } cases[] = {
        {"unknown school", "1", "99"},
        {"unknown district", "7", "1"},
        {"the school's code where its key is expected", "1", "101"},
    };
    std::string folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder = CopyOfBase(std::string("school-") + c.district + "-" + c.school);
        const std::string logs = ScratchFolder() + "school-" + c.district + "-" + c.school + "-logs";
        const Files before = Everything(folder);
        ASSERT_NE(before.count("Attendance/Attendance.db"), 0u);

        const RunResult failed = RunBridge(ArgumentsFor(folder, logs, c.district, c.school), RunOptions());

        ExpectFailureReported(folder, failed);
        const std::string message = std::string("School \"") + c.school + "\" of district \"" + c.district +
                                    "\" is not in the SIS (the school is named by its key, not its code). Its "
                                    "import files, update files and attendance cache were left as they were.";
        EXPECT_NE(Logs(logs).find(message), std::string::npos) << Logs(logs);
        EXPECT_EQ(Everything(folder), before);
    }
    // The right school next: the same configuration as the last good run.
    const std::string logs = ScratchFolder() + "school-right-logs";
    const RunResult clean = RunBridge(RunArguments(folder, logs), RunOptions());
    ASSERT_EQ(clean.exitCode, 0) << clean.out << clean.err;
    EXPECT_NE(Logs(logs).find("Bridge Configuration Did Not Change."), std::string::npos);
    ExpectSameAsReference(folder);
}

}  // namespace
