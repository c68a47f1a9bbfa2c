// A run whose day stands before an earlier run's: the clock set back, or the
// time zone changed between two runs (as when the bridge is given the school's
// zone). The cache then holds rows dated after the run's day, which the run
// does not read; it once blanked them all the same and sent them as deleted,
// though the SIS still held them, until a run on the right day sent them again.
// Now such a run sends nothing dated after its day, says why in the log, and
// the host ends up with what runs on the right days give it.
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "RunSupport.h"
#include "blackbox/BridgeRunner.h"

using namespace reliability;

namespace {

class ClockSetBackTest : public ReliabilityTest {};

// "yyyy-mm-dd" of a host date "mm/dd/yyyy".
std::string CacheDate(const std::string& host) {
    return host.size() == 10 ? host.substr(6, 4) + "-" + host.substr(0, 2) + "-" + host.substr(3, 2) : host;
}

// The attendance data lines of one update file (a date "mm/dd/yyyy" second),
// each split into its fields.
std::vector<std::vector<std::string>> DataLines(const std::string& bytes) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        if (fields.size() >= 4 && fields[1].size() == 10 && fields[1][2] == '/') lines.push_back(fields);
    }
    return lines;
}

// What the host holds after importing every update file of a folder in name
// order: by student, date and period, the last code sent; an empty code deletes.
std::map<std::string, std::string> HostView(const std::string& folder) {
    std::map<std::string, std::string> view;
    for (const auto& [name, bytes] : OutputFiles(folder)) {
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".GRU") != 0) continue;
        for (const std::vector<std::string>& fields : DataLines(bytes)) {
            const std::string key = fields[0] + "|" + fields[1] + "|" + fields[2];
            if (fields[3].empty())
                view.erase(key);
            else
                view[key] = fields[3];
        }
    }
    return view;
}

// The update file a run added to folder, beside those in before.
std::string NewUpdateFile(const Files& before, const std::string& folder) {
    for (const auto& [name, bytes] : OutputFiles(folder))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".GRU") == 0 && before.count(name) == 0) return bytes;
    return std::string();
}

// The log folder RunArguments gives a run into folder.
std::string LogsOf(std::string folder) {
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder + "-logs";
}

// An attendance run into folder in a time zone, its clock at now (local time).
void RunInZone(const std::string& folder, const char* zone, const char* now) {
    BridgeRunner bridge;
    bridge.env("ODBCSYSINI", std::getenv("ODBCSYSINI")).env("ODBCINI", std::getenv("ODBCINI"));
    std::vector<std::string> args = RunArguments(folder);
    args.push_back("--att");
    const BridgeResult r = bridge.env("TZ", zone).fakeTime(std::string("@") + now).run(args);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

// Every line of the update file is dated on or before day, and the log says
// that the cache holds newer rows than the run reads.
void ExpectNothingSentAfter(const std::string& day, const std::string& newest, const std::string& update,
                            const std::string& log) {
    ASSERT_FALSE(update.empty()) << "no update file";
    for (const std::vector<std::string>& fields : DataLines(update))
        EXPECT_LE(CacheDate(fields[1]), day) << "a line dated " << fields[1] << " with code \"" << fields[3]
                                             << "\" was sent";
    EXPECT_NE(log.find("The attendance cache holds attendance dated up to " + newest +
                       ", after the last day this run reads (" + day +
                       "): the clock or the time zone may have been set back since an earlier run."),
              std::string::npos)
        << log;
}

}  // namespace

// The clock set back four days: the run reads and sends up to its own day only;
// the next run on the right day sends the rest, and the host ends with what the
// reference run gave it.
TEST_F(ClockSetBackTest, ARunDatedDaysEarlierSendsNothingAfterItsDay) {
    const std::string folder = CopyOfBase("set-back");
    const Files before = OutputFiles(folder);
    std::vector<std::string> args = RunArguments(folder);
    args.push_back("--att");
    RunOptions earlier;
    earlier.now = "2026-03-06 10:00:00";
    const RunResult result = RunBridge(args, earlier);
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    ExpectNothingSentAfter("2026-03-06", kReferenceDate, NewUpdateFile(before, folder), LogText(LogsOf(folder)));

    const RunResult clean = RunBridge(RunArguments(folder), RunOptions());
    ASSERT_EQ(clean.exitCode, 0) << clean.out << clean.err;
    ExpectSameAsReference(folder);
}

// The zone changed from UTC to US Central between two runs, the second an hour
// after the first: its local day is the day before. Against the same runs with
// the zone unchanged, the host's view is the same.
TEST_F(ClockSetBackTest, AZoneChangedAcrossMidnightSendsNothingAfterTheLocalDay) {
    // Attendance on the day after the reference date, which the run after
    // midnight UTC reads and caches.
    ChangeSampleSis("INSERT INTO attend (suniq, meetuniq, ddate, attendc) SELECT suniq, meetuniq, '2026-03-11', "
                    "attendc FROM attend WHERE ddate = '2026-03-10'");

    const std::string changed = CopyOfBase("zone-changed");
    const std::string unchanged = CopyOfBase("zone-unchanged");
    for (const std::string& folder : {changed, unchanged}) RunInZone(folder, "UTC", "2026-03-11 03:00:00");
    const Files before = OutputFiles(changed);
    RunInZone(changed, "America/Chicago", "2026-03-10 23:00:00");
    ExpectNothingSentAfter("2026-03-10", "2026-03-11", NewUpdateFile(before, changed), LogText(LogsOf(changed)));

    // Then both on the right day.
    for (const std::string& folder : {changed, unchanged}) RunInZone(folder, "UTC", "2026-03-11 10:00:00");
    EXPECT_EQ(HostView(changed), HostView(unchanged));
    EXPECT_EQ(CacheRows(changed), CacheRows(unchanged));
}

namespace {

// The name of the one update file in after that before lacks; empty when none.
std::string NewUpdateName(const Files& before, const Files& after) {
    for (const auto& [name, bytes] : after)
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".GRU") == 0 && before.count(name) == 0) return name;
    return std::string();
}

// "Update 20260311030001.GRU" -> "20260311030001"
std::string StampOf(const std::string& name) { return name.size() >= 21 ? name.substr(7, 14) : std::string(); }

}  // namespace

// A host takes update files in name order (or by their pragma, or only those
// stamped after the last it took). Two runs half an hour apart, the second with
// the zone changed from UTC to the school's or with the clock set back an hour,
// and a code changed in between on a day both runs read: the second file sorts
// after the first, its pragma carries its name's stamp, and the host ends on the
// SIS's code, also when it removed the first file after importing it.
TEST_F(ClockSetBackTest, ALaterUpdateFileNeverSortsBeforeAnEarlierOne) {
    // One row of 9 March, its code changed before each run and put back at the end.
    ChangeSampleSis("CREATE TABLE saved AS SELECT rowid AS r, attendc FROM attend WHERE rowid = "
                    "(SELECT min(rowid) FROM attend WHERE ddate = '2026-03-09')");
    struct Restored {
        ~Restored() {
            ChangeSampleSis("UPDATE attend SET attendc = (SELECT attendc FROM saved) WHERE rowid = (SELECT r FROM "
                            "saved); DROP TABLE saved");
        }
    } restored;
    const struct {
        const char* what;
        const char* zone;  // of the second run
        const char* now;   // of the second run, half an hour after 03:00 UTC
        bool removeFirst;  // the host removed the first file once it took it
    } cases[] = {
        {"zone changed", "America/Chicago", "2026-03-10 22:30:00", false},
        {"zone changed, first file removed", "America/Chicago", "2026-03-10 22:30:00", true},
        {"clock set back an hour", "UTC", "2026-03-11 02:30:00", false},
        {"clock set back an hour, first file removed", "UTC", "2026-03-11 02:30:00", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = CopyOfBase(std::string("stamps-") + (c.removeFirst ? "removed-" : "") + c.zone[0]);
        ChangeSampleSis("UPDATE attend SET attendc = CASE (SELECT attendc FROM saved) WHEN 'A' THEN 'T' ELSE 'A' END "
                        "WHERE rowid = (SELECT r FROM saved)");
        const Files base = OutputFiles(folder);
        RunInZone(folder, "UTC", "2026-03-11 03:00:00");
        const Files afterFirst = OutputFiles(folder);
        const std::string first = NewUpdateName(base, afterFirst);
        ASSERT_EQ(first, "Update 20260311030000.GRU");
        if (c.removeFirst) std::remove((folder + first).c_str());

        ChangeSampleSis("UPDATE attend SET attendc = 'E' WHERE rowid = (SELECT r FROM saved)");
        RunInZone(folder, c.zone, c.now);
        const Files afterSecond = OutputFiles(folder);
        const std::string second = NewUpdateName(afterFirst, afterSecond);
        ASSERT_FALSE(second.empty());
        EXPECT_GT(second, first);
        const std::string& bytes = afterSecond.at(second);
        EXPECT_NE(bytes.find("#pragma update \"" + StampOf(second) + "\"\r\n"), std::string::npos);
        const std::string log = LogText(LogsOf(folder));
        EXPECT_NE(log.find("The update file is stamped " + StampOf(second) + ", after the clock's "), std::string::npos)
            << log;

        // The changed row: the first file gave the host one code, the second
        // the SIS's.
        std::string key;
        for (const std::vector<std::string>& fields : DataLines(bytes))
            if (fields[1] == "03/09/2026" && fields[3] == "E") key = fields[0] + "|" + fields[1] + "|" + fields[2];
        ASSERT_FALSE(key.empty()) << "the second file does not carry the changed code";
        bool sentBefore = false;
        for (const std::vector<std::string>& fields : DataLines(afterFirst.at(first)))
            sentBefore = sentBefore || (fields[0] + "|" + fields[1] + "|" + fields[2] == key && fields[3] != "E");
        EXPECT_TRUE(sentBefore) << "the first file does not carry the code before";
        if (!c.removeFirst) {
            EXPECT_EQ(HostView(folder)[key], "E");
        }
    }
}

// Two runs in one second: the second file takes the next second's name, and that
// is no warning.
TEST_F(ClockSetBackTest, TwoRunsInOneSecondGiveTwoNamesAndNoWarning) {
    const std::string folder = CopyOfBase("one-second");
    std::vector<std::string> args = RunArguments(folder);
    args.push_back("--att");
    RunOptions same;
    same.now = "2026-03-11 10:00:00";
    for (int i = 0; i < 2; ++i) {
        const RunResult result = RunBridge(args, same);
        ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    }
    const Files files = OutputFiles(folder);
    EXPECT_EQ(files.count("Update 20260311100000.GRU"), 1u);
    EXPECT_EQ(files.count("Update 20260311100001.GRU"), 1u);
    EXPECT_EQ(LogText(LogsOf(folder)).find("The update file is stamped"), std::string::npos);
}
