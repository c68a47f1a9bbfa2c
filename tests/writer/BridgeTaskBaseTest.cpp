// The task base: log calls, the progress total and the execution wrapper.
#include <sys/stat.h>

#include <stdexcept>

#include "MemorySource.h"
#include "SchoolConfigSetting.h"
#include "SchoolConfigXml.h"
#include "WriterTestSupport.h"

using namespace writertest;

namespace {

// Each test runs against one in-memory source whose progress records and log lines
// ("level|text|method") are checked after the call under test.
class BridgeTaskBaseTest : public WriterTest {
protected:
    // Records an update date in the scratch folder's SchoolConfig.xml.
    void RecordUpdateDate(const XDate& date) {
        XVector<SchoolConfigSetting> settings(5, CompareSchoolConfigSettings);
        PutSchoolConfigSetting(&settings, MakeUpdateDateSetting(date.Format(kSchoolConfigDatePattern)));
        WriteSchoolConfigXml(FolderSpec(), &settings);
        DeleteSchoolConfigSettings(&settings);
    }
    // Counts back from the fixed day 2013-10-01. For example, 60 days back is 2013-08-02, the "Aug
    // 02 2013" the Execute test expects in its log.
    static XDate DaysBeforeToday(int days) { return XDate().SetYMD(2013, 10, 1).Subtract(0, 0, days); }

    // The engine's step counts.
    void EngineCounts() {
        // With these counts, flags -1 and an update date 60 days back give a total of 70. That is
        // the start_progress the Execute test expects, and the same figure ProgressTotal gets when
        // it passes these counts by hand.
        source.setupSteps = 0;
        source.lookupTableSteps = 26;
        source.importSteps = 31;
        source.periodAttendanceSteps = 1;
        source.dailyAttendanceSteps = 0;
    }

    // Only "path" is set, so each test sees nothing of the other parameters.
    ParamMap RunParams(const std::string& path) {
        ParamMap params;
        params["path"] = QString::fromStdString(path);
        return params;
    }

    MemorySource source;
};

// Has the signature of XClock::Now, so it can replace the clock for the reading before September.
XClock::Reading FirstOfAugust() { return {2013, 8, 1, 9, 0, 0, 0}; }

TEST_F(BridgeTaskBaseTest, LogCallsWriteProgressRecordsAtLevelsFiveAndSix) {
    // Levels 5 and 6 also write inc_progress and warn_progress records, level 7 only logs, and
    // PutJobText logs at 7 under its own method name. A call without a method leaves the last
    // field empty, as in "6|careful|".
    source.PutLog(5, "step", "M::m");
    source.PutLog(6, "careful");
    source.PutLog(7, "plain");
    source.PutJobText("Reading Students...");
    EXPECT_EQ((std::vector<std::string>{"inc_progress\tstep", "warn_progress\tcareful",
                                        "inc_progress\tReading Students..."}),
              source.records);
    EXPECT_EQ((std::vector<std::string>{"5|step|M::m", "6|careful|", "7|plain|",
                                        "7|Reading Students...|BridgeTaskBase::PutJobText"}),
              source.log);

    try {
        // The level-2 line is logged before the throw, and the exception carries the text with
        // code 0.
        source.LogAndThrow(2, "broken", "M::m");
        FAIL() << "no exception";
    } catch (XException& e) {
        EXPECT_STREQ("broken", e.what());
        EXPECT_EQ(0u, e.Code());
    }
    EXPECT_EQ("2|broken|M::m", source.log.back());
}

TEST_F(BridgeTaskBaseTest, ProgressTotal) {
    struct Case {
        const char* what;
        int flags;
        int daily;
        int daysBack;  // the recorded update date; -1000: none recorded
        int expected;
    };
    // Flags 0, 1 and 2 give 28, 59 and 30 here. Under the update, the step from 30 to 31 between
    // 11 and 12 days back fixes where another window starts. A date after today counts like today.
    const Case cases[] = {
        {"both parts, 60 days back", -1, 0, 60, 70},
        {"neither part", 0, 0, 60, 28},
        {"data sets only", 1, 0, 60, 59},
        {"update, today", 2, 0, 0, 30},
        {"update, date after today", 2, 0, -5, 30},
        {"update, 1 day back", 2, 0, 1, 30},
        {"update, 11 days back", 2, 0, 11, 30},
        {"update, 12 days back", 2, 0, 12, 31},
        {"update with daily steps, 60 days back", 2, 2, 60, 60},
        {"update, nothing recorded: from 3 September", 2, 0, -1000, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the file first keeps a date recorded by an earlier case from leaking into a
        // case that expects none.
        std::remove(PathOf("SchoolConfig.xml").c_str());
        if (c.daysBack != -1000) RecordUpdateDate(DaysBeforeToday(c.daysBack));
        EXPECT_EQ(c.expected, source.CalculateProgressSize(c.flags, 0, 26, 31, c.daily, 1, FolderSpec()));
    }

    // Before September the school year began in the previous calendar year:
    // 2012-09-03 to 2013-08-01 is 332 days, 55 windows.
    std::remove(PathOf("SchoolConfig.xml").c_str());
    XClock::Now = FirstOfAugust;
    EXPECT_EQ(84, source.CalculateProgressSize(2, 0, 26, 31, 0, 1, FolderSpec()));
    // Zero setup and daily counts are not errors; they are only noted at level 7.
    EXPECT_TRUE(source.Logged("7|Calculating Progress Size: Setup total is 0 or less|"
                              "BridgeTaskBase::CalculateProgressSize"));
    EXPECT_TRUE(source.Logged("7|Calculating Progress Size: Daily Att total is 0 or less|"
                              "BridgeTaskBase::CalculateProgressSize"));
}

TEST_F(BridgeTaskBaseTest, ExecuteSetsTheFolderReadsTheUpdateDateAndRuns) {
    EngineCounts();
    RecordUpdateDate(DaysBeforeToday(60));
    std::string seenPath;
    // The run reports success only for flags -1, so a true result also proves the flags arrived
    // unchanged.
    source.onRun = [&](ParamMap params, int flags) {
        seenPath = params.value("path").toStdString();
        return flags == -1;
    };

    EXPECT_TRUE(source.Execute(RunParams(Folder() + "out/../"), -1));

    // The run sees the path as given, with its "../", while the GRX folder is resolved to the
    // scratch folder itself.
    EXPECT_EQ(Folder() + "out/../", seenPath);
    EXPECT_EQ(Folder(), source.GetGRXFolder().GetPath());
    EXPECT_EQ(DaysBeforeToday(60), source.updateDate);
    EXPECT_EQ((std::vector<std::string>{"inc_progress\tStarting Execution...", "start_progress\t70"}), source.records);
    EXPECT_TRUE(source.Logged("7|GRX Folder is: " + Folder() + "|"));
    EXPECT_TRUE(source.Logged("7|Update Date is: Aug 02 2013|"));
}

TEST_F(BridgeTaskBaseTest, ExecuteTurnsEveryFailureIntoFalse) {
    struct Case {
        const char* what;
        std::function<bool(ParamMap, int)> run;
        std::string logged;
    };
    // An XException keeps its own text at level 3. Any other exception gets the generic level-3
    // text, and a plain false from the run is logged at level 5.
    const Case cases[] = {
        {"XException", [](ParamMap, int) -> bool { throw XException("Lost the SIS", 5); }, "3|Lost the SIS|"},
        {"another exception", [](ParamMap, int) -> bool { throw std::runtime_error("x"); },
         "3|Execute failed for an unkown reason, please consult Halvane support.|"},
        {"false", [](ParamMap, int) { return false; }, "5|Bridge execution failed, consult logs for more information.|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the log per case keeps a line from an earlier case from satisfying Logged.
        source.log.clear();
        source.onRun = c.run;
        EXPECT_FALSE(source.Execute(RunParams(Folder()), 1));
        EXPECT_TRUE(source.Logged(c.logged));
    }
}

// A failure of another kind keeps its own text in the log, just before the
// generic message; one without any text gets the generic message alone.
TEST_F(BridgeTaskBaseTest, AFailureOfAnotherKindKeepsItsText) {
    source.onRun = [](ParamMap, int) -> bool { throw std::runtime_error("Operation is not allowed when closed."); };
    EXPECT_FALSE(source.Execute(RunParams(Folder()), 1));
    // Only the last two lines are compared, so lines logged earlier in the run do not matter.
    const std::vector<std::string> tail(source.log.end() - 2, source.log.end());
    EXPECT_EQ((std::vector<std::string>{"8|Operation is not allowed when closed.|",
                                        "3|Execute failed for an unkown reason, please consult Halvane support.|"}),
              tail);
    source.log.clear();
    // A thrown int has no text, so only the generic line follows.
    source.onRun = [](ParamMap, int) -> bool { throw 42; };
    EXPECT_FALSE(source.Execute(RunParams(Folder()), 1));
    EXPECT_EQ("3|Execute failed for an unkown reason, please consult Halvane support.|", source.log.back());
}

TEST_F(BridgeTaskBaseTest, ExecuteFailsWhenSchoolConfigCannotBeRead) {
    // A folder named like the file makes the settings read fail before the run, which must end
    // with a level-3 line.
    ASSERT_EQ(0, mkdir(PathOf("SchoolConfig.xml").c_str(), 0755));  // a folder where the file should be
    source.onRun = [](ParamMap, int) { return true; };
    EXPECT_FALSE(source.Execute(RunParams(Folder()), 1));
    EXPECT_EQ("3", source.log.back().substr(0, 1)) << source.log.back();
}

// The refusal says why after the folder's path: the same message came from a
// file in the folder's place and from a folder that cannot be made.
TEST_F(BridgeTaskBaseTest, ExecuteStopsWhenTheOutputFolderCannotBeMade) {
    // A plain file, so paths through or onto it cannot become folders.
    WriteBytes(PathOf("blocker"), "a file");
    struct Case {
        const char* what;
        std::string path;
        const char* cause;
    };
    const Case cases[] = {
        {"below a file", PathOf("blocker/out"), "Not a directory"},
        {"a file in its place", PathOf("blocker"), "Not a directory"},
        {"in a folder of the kernel's", "/proc/korvath-out", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source.records.clear();
        source.log.clear();
        bool ran = false;
        // Assigns and returns true, so a stray call both shows in ran and passes as success.
        source.onRun = [&](ParamMap, int) { return ran = true; };

        // With a folder that cannot be made, Execute returns false before the run is reached.
        EXPECT_FALSE(source.Execute(RunParams(c.path), -1));

        const std::string message = "Could not create grx folder: " + c.path + " (" + c.cause + ")";
        // The run never starts when the folder step fails.
        EXPECT_FALSE(ran);
        // Only the start record precedes the error record; no start_progress is written.
        EXPECT_EQ((std::vector<std::string>{"inc_progress\tStarting Execution...", "error\tfile\t" + message}),
                  source.records);
        // The same message is logged at level 3 under SetGRXFolder.
        EXPECT_TRUE(source.Logged("3|" + message + "|BridgeTaskBase::SetGRXFolder"));
    }
}

}  // namespace
