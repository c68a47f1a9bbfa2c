// The run's check of its school, before anything in the output folder is deleted
// or written.
//
// A run for a school that the SIS does not hold once succeeded with empty student
// and staff files, after deleting the last good run's update files and attendance
// cache (the school "changed"): a host importing them emptied its roster. A school
// number written otherwise than the SIS writes its key ("01" for 1) found the
// school, since the SIS compares an integer key as a number, and then counted as
// a changed school all the same. Both now fail before anything is deleted, and the
// next run of the right school is no configuration change. The school test of the
// settings screens takes the key as the run does.
//
// The district, on the other hand, never selects anything: the data sets read the
// school by its key alone and the host lists every school whatever the district.
// But it is a compared setting, so a typo in it (01 for 1) after earlier runs
// deleted the update files still waiting for the host: a district that is neither
// the one SchoolConfig.xml records nor the school's own in the SIS fails the run
// before anything is deleted. A first run, or a district as recorded, runs as
// before: under another district with a warning, without one silently.
#include <cstdio>
#include <string>
#include <vector>

#include "RunSupport.h"

using namespace reliability;

namespace {

// Restores school 1's district when a case is done, however it ends.
struct SchoolDistrictRestored {
    ~SchoolDistrictRestored() { ReliabilityTest::ChangeSampleSis("UPDATE school SET schdistc = '1' WHERE schuniq = 1"); }
};

// Makes folder's SchoolConfig.xml record district (base's records "1"), and with
// complete false leave a setting out; a null district: no SchoolConfig.xml at all.
void RecordDistrict(const std::string& folder, const char* district, bool complete) {
    const std::string path = folder + "SchoolConfig.xml";
    if (district == nullptr) {
        ASSERT_EQ(std::remove(path.c_str()), 0);
        return;
    }
    std::string text = ReadBytes(path);
    const std::string recorded = "LastDistrictValue=\"1\"";
    const size_t at = text.find(recorded);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, recorded.size(), std::string("LastDistrictValue=\"") + district + "\"");
    if (!complete) {
        const size_t overlap = text.find("<OverlapInDays ");
        ASSERT_NE(overlap, std::string::npos) << text;
        text.erase(overlap, text.find('\n', overlap) + 1 - overlap);
    }
    WriteBytes(path, text);
}

class UnknownSchoolTest : public ReliabilityTest {
protected:
    // After runs that failed and changed nothing in folder, one as the last good
    // run was: no configuration change, and what a run that never failed leaves.
    void ExpectTheLastGoodRunGoesOn(const std::string& folder, const std::string& name) {
        const std::string logs = ScratchFolder() + name + "-logs";
        const RunResult clean = RunBridge(RunArguments(folder, logs), RunOptions());
        ASSERT_EQ(clean.exitCode, 0) << clean.out << clean.err;
        EXPECT_NE(LogText(logs).find("Bridge Configuration Did Not Change."), std::string::npos);
        ExpectSameAsReference(folder);
    }
    // A copy of base named name, for school 1 in district sis (as SQL) in the SIS
    // and recorded as RecordDistrict makes it; the caller restores the SIS.
    std::string DistrictCase(const std::string& name, const char* sis, const char* recorded, bool complete) {
        ChangeSampleSis(std::string("UPDATE school SET schdistc = ") + sis + " WHERE schuniq = 1");
        const std::string folder = CopyOfBase(name);
        RecordDistrict(folder, recorded, complete);
        return folder;
    }
};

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
    // The right school next.
    ExpectTheLastGoodRunGoesOn(folder, "school-right");
}

TEST_F(UnknownSchoolTest, ASchoolRunsUnderItsRecordedOrItsOwnDistrictOrOnAFirstRun) {
    const struct {
        const char* what;
        const char* sis;       // school 1's schdistc as SQL
        const char* recorded;  // in SchoolConfig.xml; null: none (a first run)
        bool complete;         // SchoolConfig.xml holds all its settings
        const char* district;  // --district
        bool changed;          // a configuration change
        bool warned;
    } cases[] = {
        {"its own district, as recorded", "'1'", "1", true, "1", false, false},
        {"a first run under another district of the SIS", "'1'", nullptr, true, "2", true, true},
        {"a first run under a district the SIS does not hold", "'1'", nullptr, true, "7", true, true},
        {"an incomplete SchoolConfig.xml: a first run", "'1'", "1", false, "7", true, true},
        {"a first run of a school recorded without a district", "NULL", nullptr, true, "7", true, false},
        {"a first run of a school recorded with a blank district", "'  '", nullptr, true, "7", true, false},
        {"the recorded district, which is not the school's in the SIS", "'1'", "7", true, "7", false, true},
        {"the recorded district of a school without one in the SIS", "NULL", "1", true, "1", false, false},
        {"letter case aside", "'North'", "north", true, "NORTH", false, false},
        {"a district changed in the SIS, given as such", "'2'", "1", true, "2", true, false},
        {"the school's own district again after another", "'1'", "7", true, "1", true, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SchoolDistrictRestored restored;
        const std::string name = "district-" + std::to_string(++n);
        const std::string folder = DistrictCase(name, c.sis, c.recorded, c.complete);
        const std::string logs = ScratchFolder() + name + "-logs";

        const RunResult run = RunBridge(WithSchool(RunArguments(folder, logs), c.district, "1"), RunOptions());

        EXPECT_EQ(run.exitCode, 0) << run.out << run.err << LogText(logs);
        if (run.exitCode != 0) continue;
        const std::string log = LogText(logs);
        EXPECT_NE(log.find(c.changed ? "Bridge Configuration Changed." : "Bridge Configuration Did Not Change."),
                  std::string::npos)
            << log;
        const std::string warning = std::string("Warning       : School \"1\" is in district \"1\" in the SIS, "
                                                "not in district \"") +
                                    c.district +
                                    "\"; the run reads the school all the same (a school is selected by its key "
                                    "alone).";
        if (c.warned)
            EXPECT_NE(log.find(warning), std::string::npos) << log;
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

// A district that is neither the one SchoolConfig.xml records nor the school's
// own in the SIS would be a configuration change: it deleted the update files
// still waiting for the host and the cache, and the whole-year update after it
// could not carry the deletions those files held. It fails before anything is
// deleted, an attendance run as a full one, and says how to change the district
// on purpose; the next run under the recorded district goes on from there.
TEST_F(UnknownSchoolTest, ATypoInTheDistrictOfAnEarlierRunFailsAndChangesNothing) {
    const struct {
        const char* what;
        const char* sis;       // school 1's schdistc as SQL
        const char* recorded;  // in SchoolConfig.xml
        const char* district;  // --district
        bool att;              // an attendance run (--att), else a full run
    } cases[] = {
        {"a school without a district in the SIS", "NULL", "1", "7", true},
        {"a district changed in the SIS, given otherwise", "'2'", "1", "3", false},
        {"letter case is no licence", "'North'", "north", "South", false},
        {"a leading zero", "'1'", "1", "01", true},
        {"a leading blank", "'1'", "1", " 1", false},
        {"a trailing blank", "'1'", "1", "1 ", true},
        {"a decimal point", "'1'", "1", "1.0", false},
        {"a letter", "'1'", "1", "x", true},
        {"a district the SIS does not hold", "'1'", "1", "7", false},
        {"another district of the SIS", "'1'", "1", "2", true},
    };
    std::string folder;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SchoolDistrictRestored restored;
        const std::string name = "typo-" + std::to_string(++n);
        folder = DistrictCase(name, c.sis, c.recorded, true);
        const std::string logs = ScratchFolder() + name + "-logs";
        const Files before = AllFiles(folder);
        ASSERT_NE(before.count("Attendance/Attendance.db"), 0u);

        std::vector<std::string> args = WithSchool(RunArguments(folder, logs), c.district, "1");
        if (c.att) args.push_back("--att");
        const RunResult failed = RunBridge(args, RunOptions());

        ExpectFailureReported(folder, failed);
        const std::string inSis = std::string(c.sis) == "NULL"
                                      ? std::string(", which records none")
                                      : ", \"" + std::string(c.sis).substr(1, std::string(c.sis).size() - 2) + "\"";
        const std::string message =
            std::string("Error         : District \"") + c.district +
            "\" is neither the district of the earlier runs, \"" + c.recorded +
            "\" (recorded in SchoolConfig.xml), nor the district of school \"1\" in the SIS" + inSis +
            ". Its import files, update files and attendance cache were left as they were. To change the district "
            "on purpose, remove SchoolConfig.xml from the output folder: the next run is then a configuration "
            "change.";
        EXPECT_NE(LogText(logs).find(message), std::string::npos) << LogText(logs);
        EXPECT_EQ(Changed(AllFiles(folder), before), std::vector<std::string>());
    }
    // The recorded district next.
    ExpectTheLastGoodRunGoesOn(folder, "typo-right");
}

// The settings screens' school test takes the school key as the run does: a key
// the SIS finds only because it compares it as a number is not valid, and the
// log says why as the run does. The district is checked strictly, as the pair the
// host stores: a school recorded without a district, or under another, is not
// valid there though the run reads it.
TEST_F(UnknownSchoolTest, TheSchoolTestTakesTheKeyAsTheRunDoes) {
    const struct {
        const char* school;
        const char* district;
        const char* sis;  // school 1's schdistc as SQL
        bool valid;
        bool writtenOtherwise;
    } cases[] = {
        {"1", "1", "'1'", true, false},     {"01", "1", "'1'", false, true},   {" 1", "1", "'1'", false, true},
        {"1 ", "1", "'1'", false, true},    {"+1", "1", "'1'", false, true},   {"1.0", "1", "'1'", false, true},
        {"1e0", "1", "'1'", false, true},   {"0001", "1", "'1'", false, true}, {"99", "1", "'1'", false, false},
        {"1", "2", "'1'", false, false},    {"01", "2", "'1'", false, false},  {"1", "1", "NULL", false, false},
    };
    const std::string level3 = "log\tError        \t";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("school \"") + c.school + "\", district " + c.district + ", in the SIS " + c.sis);
        SchoolDistrictRestored restored;
        ChangeSampleSis(std::string("UPDATE school SET schdistc = ") + c.sis + " WHERE schuniq = 1");
        const RunResult r = RunBridge({"test", "--group=school", "--dsn=SampleSIS", "--user=sample", "--pwd=sample",
                                       std::string("--district=") + c.district, std::string("--school=") + c.school},
                                      RunOptions());
        EXPECT_EQ(r.exitCode, c.valid ? 0 : 1) << r.out << r.err;
        EXPECT_NE(r.out.find(c.valid ? "test\tschool\tsuccess\tDistrict and School Validated.\n"
                                     : "test\tschool\tfail\tDistrict and School Not Valid.\n"),
                  std::string::npos)
            << r.out;
        const std::string why = std::string("\tSchool \"") + c.school +
                                "\" is written \"1\" in the SIS (the school is named by its key, written as the SIS "
                                "writes it).\n";
        const size_t at = r.out.find(why);
        if (c.writtenOtherwise) {
            ASSERT_NE(at, std::string::npos) << r.out;
            EXPECT_EQ(r.out.rfind(level3, at), r.out.rfind("\n", at) + 1) << r.out;
        } else {
            EXPECT_EQ(r.out.find(level3), std::string::npos) << r.out;
        }
    }
}

}  // namespace
