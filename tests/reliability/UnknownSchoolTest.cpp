// The run's check of its school, before anything in the output folder is deleted
// or written.
//
// A run for a school that the SIS does not hold once succeeded with empty student
// and staff files, after deleting the last good run's update files and attendance
// cache (the school "changed"): a host importing them emptied its roster. A school
// number written otherwise than the SIS writes its key ("01" for 1) found the
// school, since the SIS compares an integer key as a number, and then counted as
// a changed school all the same. Both now fail before anything is deleted, and the
// next run of the right school is no configuration change.
//
// The district, on the other hand, never selects anything: the data sets read the
// school by its key alone and the host lists every school whatever the district.
// A school run under another district runs, with a warning; one recorded without
// a district runs silently.
#include <string>
#include <vector>

#include "RunSupport.h"

using namespace reliability;

namespace {

class UnknownSchoolTest : public ReliabilityTest {};

// The names of the files that are not the same in both, byte for byte.
std::vector<std::string> Changed(const Files& after, const Files& before) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : after)
        if (before.count(name) == 0 || before.at(name) != bytes) names.push_back(name);
    for (const auto& entry : before)
        if (after.count(entry.first) == 0) names.push_back(entry.first + " (gone)");
    return names;
}

// The sample's school 1 (code 101) is in district 1; its key is an INTEGER column.
TEST_F(UnknownSchoolTest, ARunForASchoolTheSisDoesNotHoldAsWrittenFailsAndChangesNothing) {
    const struct {
        const char* what;
        const char* school;
        const char* written;  // the key the SIS holds for it; null: no school of that key
    } cases[] = {
        {"unknown school", "99", nullptr},
        {"the school's code where its key is expected", "101", nullptr},
        {"a leading zero", "01", "1"},
        {"a leading blank", " 1", "1"},
        {"a trailing blank", "1 ", "1"},
        {"a plus sign", "+1", "1"},
        {"a decimal point", "1.0", "1"},
        {"an exponent", "1e0", "1"},
    };
    std::string folder;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "school-" + std::to_string(++n);
        folder = CopyOfBase(name);
        const std::string logs = ScratchFolder() + name + "-logs";
        const Files before = AllFiles(folder);
        ASSERT_NE(before.count("Attendance/Attendance.db"), 0u);
        ASSERT_NE(before.count("SchoolConfig.xml"), 0u);

        const RunResult failed = RunBridge(WithSchool(RunArguments(folder, logs), "1", c.school), RunOptions());

        ExpectFailureReported(folder, failed);
        const std::string message =
            c.written == nullptr
                ? std::string("School \"") + c.school +
                      "\" of district \"1\" is not in the SIS (the school is named by its key, not its code). Its "
                      "import files, update files and attendance cache were left as they were."
                : std::string("School \"") + c.school + "\" is written \"" + c.written +
                      "\" in the SIS (the school is named by its key, written as the SIS writes it). Its import "
                      "files, update files and attendance cache were left as they were.";
        EXPECT_NE(LogText(logs).find("Error         : " + message), std::string::npos) << LogText(logs);
        EXPECT_EQ(Changed(AllFiles(folder), before), std::vector<std::string>());
    }
    // The right school next: the same configuration as the last good run.
    const std::string logs = ScratchFolder() + "school-right-logs";
    const RunResult clean = RunBridge(RunArguments(folder, logs), RunOptions());
    ASSERT_EQ(clean.exitCode, 0) << clean.out << clean.err;
    EXPECT_NE(LogText(logs).find("Bridge Configuration Did Not Change."), std::string::npos);
    ExpectSameAsReference(folder);
}

// Restores school 1's district when a case is done, however it ends.
struct SchoolDistrictRestored {
    ~SchoolDistrictRestored() { ReliabilityTest::ChangeSampleSis("UPDATE school SET schdistc = '1' WHERE schuniq = 1"); }
};

TEST_F(UnknownSchoolTest, ASchoolRunsWhateverDistrictItIsRunUnder) {
    const struct {
        const char* what;
        const char* recorded;  // school 1's schdistc as SQL
        const char* district;  // --district
        bool warned;
    } cases[] = {
        {"its own district", "'1'", "1", false},
        {"another district of the SIS", "'1'", "2", true},
        {"a district the SIS does not hold", "'1'", "7", true},
        {"a school recorded without a district", "NULL", "1", false},
        {"a school recorded without a district, run under another", "NULL", "7", false},
        {"a school recorded with a blank district", "'  '", "7", false},
    };
    const std::string warning =
        "Warning       : School \"1\" is in district \"1\" in the SIS, not in district \"";
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SchoolDistrictRestored restored;
        ChangeSampleSis(std::string("UPDATE school SET schdistc = ") + c.recorded + " WHERE schuniq = 1");
        const std::string name = "district-" + std::to_string(++n);
        const std::string folder = CopyOfBase(name);
        const std::string logs = ScratchFolder() + name + "-logs";

        const RunResult run = RunBridge(WithSchool(RunArguments(folder, logs), c.district, "1"), RunOptions());

        EXPECT_EQ(run.exitCode, 0) << run.out << run.err << LogText(logs);
        if (run.exitCode != 0) continue;
        const std::string log = LogText(logs);
        const std::string expected = warning + c.district +
                                     "\"; the run reads the school all the same (a school is selected by its key "
                                     "alone).";
        if (c.warned)
            EXPECT_NE(log.find(expected), std::string::npos) << log;
        else
            EXPECT_EQ(log.find("in the SIS, not in district"), std::string::npos) << log;
        // The school's own data, whatever the district.
        const Files files = WithoutTimes(OutputFiles(folder));
        const Files reference = WithoutTimes(referenceFiles);
        for (const char* file : {"Students.grt", "Staff.grt", "Sections.grt"}) {
            ASSERT_NE(reference.count(file), 0u) << file;
            EXPECT_TRUE(files.count(file) != 0 && files.at(file) == reference.at(file)) << file;
        }
    }
}

}  // namespace
