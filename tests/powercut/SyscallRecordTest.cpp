// A power cut at any moment of a run, judged from the run's own system calls: the
// real program runs under strace, and every cut between two of its calls is
// checked against what a journalling file system promises (see DurabilityModel.h).
// First the model itself, on small hand-written records that each lack one flush;
// then the sequence of runs of PowerCutSupport.h, each run recorded and replayed.
#include <gtest/gtest.h>

#include <algorithm>

#include "DurabilityModel.h"
#include "PowerCutSupport.h"
#include "SyscallRecord.h"

using namespace powercut;

namespace {

// A second run on a folder that holds a cache, an old status file and a table:
// it names a table, a photo in folders it makes, the update file, commits the
// cache, writes SchoolConfig.xml and says Succeeded, flushing all it should.
// Each line has a tag, so that a case can leave one out.
const std::vector<std::pair<const char*, const char*>> kGoodRun = {
    {"", "100  unlink(\"/w/out/Data ExtractorStatus.tmp\") = 0"},
    {"", "100  unlink(\"/w/out/finished_bridge.tmp\") = 0"},
    {"", "100  openat(AT_FDCWD</w>, \"/w/out\", O_RDONLY|O_DIRECTORY) = 5</w/out>"},
    {"status removed", "100  fsync(5</w/out>) = 0"},
    {"",
     "100  openat(AT_FDCWD</w>, \"/w/out/T.grt.tmp\", O_WRONLY|O_CREAT|O_EXCL, 0666) = "
     "6</w/out/T.grt.tmp>"},
    {"", "100  write(6</w/out/T.grt.tmp>, \"1\\tA\\r\\n\", 5) = 5"},
    {"table", "100  fdatasync(6</w/out/T.grt.tmp>) = 0"},
    {"", "100  close(6</w/out/T.grt.tmp>) = 0"},
    {"", "100  rename(\"/w/out/T.grt.tmp\", \"/w/out/T.grt\") = 0"},
    {"", "100  mkdir(\"/w/out/Extracted Photos\", 0777) = 0"},
    {"photo folder made", "100  fsync(5</w/out>) = 0"},
    {"", "100  mkdir(\"/w/out/Extracted Photos/Staff\", 0777) = 0"},
    {"",
     "100  openat(AT_FDCWD</w>, \"/w/out/Extracted Photos\", O_RDONLY|O_DIRECTORY) = "
     "7</w/out/Extracted Photos>"},
    {"staff folder made", "100  fsync(7</w/out/Extracted Photos>) = 0"},
    {"",
     "100  openat(AT_FDCWD</w>, \"/w/out/Extracted Photos/Staff/S1.jpg.tmp\", "
     "O_WRONLY|O_CREAT|O_EXCL, 0666) = "
     "6</w/out/Extracted Photos/Staff/S1.jpg.tmp>"},
    {"", "100  write(6</w/out/Extracted Photos/Staff/S1.jpg.tmp>, \"\\377\\330\\377\", 3) = 3"},
    {"photo", "100  fsync(6</w/out/Extracted Photos/Staff/S1.jpg.tmp>) = 0"},
    {"", "100  close(6</w/out/Extracted Photos/Staff/S1.jpg.tmp>) = 0"},
    {"",
     "100  link(\"/w/out/Extracted Photos/Staff/S1.jpg.tmp\", \"/w/out/Extracted "
     "Photos/Staff/S1.jpg\") = 0"},
    {"", "100  unlink(\"/w/out/Extracted Photos/Staff/S1.jpg.tmp\") = 0"},
    {"",
     "100  openat(AT_FDCWD</w>, \"/w/out/Extracted Photos/Staff\", O_RDONLY|O_DIRECTORY) = "
     "8</w/out/Extracted Photos/Staff>"},
    {"photo named", "100  fsync(8</w/out/Extracted Photos/Staff>) = 0"},
    {"",
     "100  openat(AT_FDCWD</w>, \"/w/out/Attendance/Attendance.db\", O_RDWR|O_CREAT, 0644) = "
     "9</w/out/Attendance/Attendance.db>"},
    {"",
     "100  clone3({flags=CLONE_VM|CLONE_FS|CLONE_FILES|CLONE_SIGHAND|CLONE_THREAD, exit_signal=0} "
     "=> "
     "{parent_tid=[101]}, 88) = 101"},
    {"",
     "100  openat(AT_FDCWD</w>, \"/w/out/Update 20260311080000.GRU.tmp\", O_WRONLY|O_CREAT|O_EXCL, "
     "0666) = "
     "6</w/out/Update 20260311080000.GRU.tmp>"},
    {"",
     "100  write(6</w/out/Update 20260311080000.GRU.tmp>, \"AttStdRef\\tAttDate\\r\\n\", 19) = 19"},
    {"update", "100  fdatasync(6</w/out/Update 20260311080000.GRU.tmp>) = 0"},
    {"", "100  close(6</w/out/Update 20260311080000.GRU.tmp>) = 0"},
    {"",
     "100  link(\"/w/out/Update 20260311080000.GRU.tmp\", \"/w/out/Update 20260311080000.GRU\") = "
     "0"},
    {"", "100  unlink(\"/w/out/Update 20260311080000.GRU.tmp\") = 0"},
    {"update named", "100  fsync(5</w/out>) = 0"},
    {"",
     "100  openat(AT_FDCWD</w>, \"/w/out/Attendance/Attendance.db-journal\", O_RDWR|O_CREAT, 0644) "
     "= "
     "10</w/out/Attendance/Attendance.db-journal>"},
    {"",
     "100  pwrite64(10</w/out/Attendance/Attendance.db-journal>, \"\\331\\325\\5\\371\", 4, 0) = "
     "4"},
    {"", "100  fdatasync(10</w/out/Attendance/Attendance.db-journal>) = 0"},
    // The writer thread shares the descriptors.
    {"", "101  pwrite64(9</w/out/Attendance/Attendance.db>, \"SQLite format 3\\0\", 16, 0) = 16"},
    {"cache", "100  fdatasync(9</w/out/Attendance/Attendance.db>) = 0"},
    {"", "100  close(10</w/out/Attendance/Attendance.db-journal>) = 0"},
    {"", "100  unlink(\"/w/out/Attendance/Attendance.db-journal\") = 0"},
    {"",
     "100  openat(AT_FDCWD</w>, \"/w/out/Attendance\", O_RDONLY|O_DIRECTORY) = "
     "10</w/out/Attendance>"},
    {"journal removed", "100  fsync(10</w/out/Attendance>) = 0"},
    {"", "100  close(10</w/out/Attendance>) = 0"},
    {"",
     "100  openat(AT_FDCWD</w>, \"/w/out/SchoolConfig.xml.tmp\", O_WRONLY|O_CREAT|O_EXCL, 0666) = "
     "6</w/out/SchoolConfig.xml.tmp>"},
    {"", "100  write(6</w/out/SchoolConfig.xml.tmp>, \"<SchoolConfig>\\r\\n\", 16) = 16"},
    {"config", "100  fsync(6</w/out/SchoolConfig.xml.tmp>) = 0"},
    {"", "100  close(6</w/out/SchoolConfig.xml.tmp>) = 0"},
    {"", "100  rename(\"/w/out/SchoolConfig.xml.tmp\", \"/w/out/SchoolConfig.xml\") = 0"},
    {"", "100  fsync(5</w/out>) = 0"},
    {"",
     "100  openat(AT_FDCWD</w>, \"/w/out/Data ExtractorStatus.tmp.Ab12Cd\", O_RDWR|O_CREAT|O_EXCL, "
     "0600) = "
     "6</w/out/Data ExtractorStatus.tmp.Ab12Cd>"},
    {"",
     "100  write(6</w/out/Data ExtractorStatus.tmp.Ab12Cd>, \"2026/03/11 "
     "08:00:00\\tSucceeded\\tSucceeded\\r\\n\", "
     "41) = 41"},
    {"status", "100  fsync(6</w/out/Data ExtractorStatus.tmp.Ab12Cd>) = 0"},
    {"", "100  close(6</w/out/Data ExtractorStatus.tmp.Ab12Cd>) = 0"},
    {"",
     "100  rename(\"/w/out/Data ExtractorStatus.tmp.Ab12Cd\", \"/w/out/Data ExtractorStatus.tmp\") "
     "= 0"},
    {"", "100  fsync(5</w/out>) = 0"},
};

FolderSnapshot GoodRunBefore() {
    FolderSnapshot before;
    before.exists = true;
    before.entries = {{"Attendance", true},
                      {"Attendance/Attendance.db", false},
                      {"Data ExtractorStatus.tmp", false},
                      {"SchoolConfig.xml", false},
                      {"T.grt", false},
                      {"finished_bridge.tmp", false}};
    return before;
}

std::string GoodRunWithout(const std::string& tag) {
    std::string text;
    for (const auto& [lineTag, line] : kGoodRun)
        if (tag.empty() || tag != lineTag)
            text += std::string(line) + "\n";
    return text;
}

struct Breach {
    char rule;
    const char* at;  // a piece of the call after which the cut breaks the rule
};

struct MissingFlush {
    const char* left;  // the tag of the flush left out
    std::vector<Breach> breaches;
};

std::string Rules(const DurabilityReport& report) {
    std::string rules;
    for (const Violation& v : report.violations)
        rules += v.rule;
    std::sort(rules.begin(), rules.end());
    return rules;
}

}  // namespace

// Every flush a run owes, left out one at a time, is found at the cut right after
// the call that first depends on it; a flush that a later one makes up for is none.
TEST(DurabilityModelTest, EachMissingFlushBreaksItsRuleAtItsCall) {
    const std::vector<MissingFlush> cases = {
        {"", {}},
        {"status removed", {{'e', "rename(\"/w/out/T.grt.tmp\""}}},
        {"table", {{'a', "rename(\"/w/out/T.grt.tmp\""}, {'d', "Data ExtractorStatus.tmp\")"}}},
        // The folder's entry is flushed by the next flush of the output folder,
        // before anything in it is vouched for.
        {"photo folder made", {}},
        {"staff folder made", {{'f', "Data ExtractorStatus.tmp\")"}}},
        {"photo",
         {{'a', "link(\"/w/out/Extracted Photos/Staff/S1.jpg.tmp\""},
          {'d', "Data ExtractorStatus.tmp\")"}}},
        {"photo named", {{'d', "Data ExtractorStatus.tmp\")"}}},
        {"update",
         {{'a', "link(\"/w/out/Update"},
          {'b', "unlink(\"/w/out/Attendance/Attendance.db-journal\")"},
          {'c', "rename(\"/w/out/SchoolConfig.xml.tmp\""}}},
        {"update named",
         {{'b', "unlink(\"/w/out/Attendance/Attendance.db-journal\")"},
          {'c', "rename(\"/w/out/SchoolConfig.xml.tmp\""}}},
        {"cache", {{'c', "rename(\"/w/out/SchoolConfig.xml.tmp\""}}},
        {"journal removed", {{'c', "rename(\"/w/out/SchoolConfig.xml.tmp\""}}},
        {"config", {{'a', "rename(\"/w/out/SchoolConfig.xml.tmp\""}}},
        {"status", {{'a', "Data ExtractorStatus.tmp\")"}}},
    };
    for (const MissingFlush& c : cases) {
        SCOPED_TRACE(std::string("without the flush of: ") + (*c.left ? c.left : "(none)"));
        const SyscallRecord record = ReadSyscallRecord(GoodRunWithout(c.left), "/w/out");
        const DurabilityReport report = CheckDurability(record, "/w/out", GoodRunBefore());
        EXPECT_TRUE(report.errors.empty()) << Describe(report);
        std::string expected;
        for (const Breach& b : c.breaches)
            expected += b.rule;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Rules(report), expected) << Describe(report);
        for (const Breach& b : c.breaches) {
            const auto found = std::find_if(report.violations.begin(), report.violations.end(),
                                            [&](const Violation& v) { return v.rule == b.rule; });
            if (found != report.violations.end()) {
                EXPECT_NE(found->call.find(b.at), std::string::npos)
                    << b.rule << " came at " << found->call;
            }
        }
    }
}

// The good run vouches for what the rules look for, so its clean report means
// something.
TEST(DurabilityModelTest, TheGoodRunShowsEveryMilestone) {
    const SyscallRecord record = ReadSyscallRecord(GoodRunWithout(""), "/w/out");
    const DurabilityReport report = CheckDurability(record, "/w/out", GoodRunBefore());
    EXPECT_EQ(record.mainTid, 100);
    EXPECT_NE(report.updateNamed, 0u);
    EXPECT_NE(report.cacheCommitted, 0u);
    EXPECT_NE(report.configNamed, 0u);
    EXPECT_NE(report.succeeded, 0u);
    EXPECT_EQ(report.foldersMade, 2u);
}

// A folder the run makes, the output folder itself included, is vouched for only
// once its parent was flushed after the mkdir.
TEST(DurabilityModelTest, AFolderMadeNeedsItsParentFlushed) {
    const std::string made = "100  mkdir(\"/w/out\", 0777) = 0\n";
    const std::string parentFlushed =
        "100  openat(AT_FDCWD</w>, \"/w\", O_RDONLY|O_DIRECTORY) = 4</w>\n"
        "100  fsync(4</w>) = 0\n";
    const std::string rest =
        "100  openat(AT_FDCWD</w>, \"/w/out\", O_RDONLY|O_DIRECTORY) = 5</w/out>\n"
        "100  openat(AT_FDCWD</w>, \"/w/out/T.grt.tmp\", O_WRONLY|O_CREAT|O_EXCL, 0666) = "
        "6</w/out/T.grt.tmp>\n"
        "100  write(6</w/out/T.grt.tmp>, \"1\", 1) = 1\n"
        "100  fdatasync(6</w/out/T.grt.tmp>) = 0\n"
        "100  rename(\"/w/out/T.grt.tmp\", \"/w/out/T.grt\") = 0\n"
        "100  fsync(5</w/out>) = 0\n"
        "100  openat(AT_FDCWD</w>, \"/w/out/Data ExtractorStatus.tmp.x\", O_RDWR|O_CREAT|O_EXCL, "
        "0600) = 7</w/out/x>\n"
        "100  write(7</w/out/x>, \"2026/03/10 08:00:00\\tSucceeded\\tSucceeded\\r\\n\", 41) = 41\n"
        "100  fsync(7</w/out/x>) = 0\n"
        "100  rename(\"/w/out/Data ExtractorStatus.tmp.x\", \"/w/out/Data ExtractorStatus.tmp\") = "
        "0\n"
        "100  fsync(5</w/out>) = 0\n";
    const FolderSnapshot none;
    const DurabilityReport unflushed =
        CheckDurability(ReadSyscallRecord(made + rest, "/w/out"), "/w/out", none);
    ASSERT_EQ(Rules(unflushed), "f") << Describe(unflushed);
    EXPECT_EQ(unflushed.violations[0].path, "/w/out");
    EXPECT_EQ(unflushed.violations[0].line, 11u);
    const DurabilityReport flushed =
        CheckDurability(ReadSyscallRecord(made + parentFlushed + rest, "/w/out"), "/w/out", none);
    EXPECT_EQ(Rules(flushed), "") << Describe(flushed);
}

// A call split by another thread is joined where it returned; lines about the
// folder that cannot be read, or a descriptor never seen opened, fail the check.
TEST(DurabilityModelTest, SplitCallsJoinAndUnreadableLinesFail) {
    std::string split = GoodRunWithout("");
    const std::string whole = "100  fdatasync(6</w/out/Update 20260311080000.GRU.tmp>) = 0\n";
    split.replace(split.find(whole), whole.size(),
                  "100  fdatasync(6</w/out/Update 20260311080000.GRU.tmp> <unfinished ...>\n"
                  "101  write(1</dev/pts/0>, \"log\\n\", 4) = 4\n"
                  "100  <... fdatasync resumed>) = 0\n");
    const SyscallRecord joined = ReadSyscallRecord(split, "/w/out");
    const DurabilityReport report = CheckDurability(joined, "/w/out", GoodRunBefore());
    EXPECT_EQ(Rules(report), "") << Describe(report);
    EXPECT_TRUE(report.errors.empty()) << Describe(report);

    struct Unreadable {
        const char* label;
        std::string record;
    };
    const std::vector<Unreadable> unreadable = {
        {"a line cut short", "100  rename(\"/w/out/T.grt.tmp\", \"/w/out/T.grt\"\n"},
        {"a resumed call never begun", "100  <... fsync resumed>) = 0 </w/out>\n"},
        {"a descriptor never opened", "100  write(9</w/out/T.grt>, \"x\", 1) = 1\n"},
        {"a file the folder does not hold",
         "100  rename(\"/w/out/Nothing.grt.tmp\", \"/w/out/Nothing.grt\") = 0\n"},
        {"a symbolic link", "100  symlink(\"/etc/passwd\", \"/w/out/T.grt\") = 0\n"},
    };
    for (const Unreadable& u : unreadable) {
        SCOPED_TRACE(u.label);
        const DurabilityReport failed =
            CheckDurability(ReadSyscallRecord(u.record, "/w/out"), "/w/out", GoodRunBefore());
        EXPECT_FALSE(failed.errors.empty());
    }
    // Lines about other folders are not the model's business.
    EXPECT_TRUE(ReadSyscallRecord("100  rename(\"/w/else/a\"\n", "/w/out").errors.empty());
}

// The real program, each run of the sequence under strace: no cut between two of
// its calls may leave a final name on unflushed content, or leave on the disk a
// commit, SchoolConfig.xml or a Succeeded that vouches for what is not.
TEST(SyscallRecordTest, NoCutInARunBreaksWhatItVouchesFor) {
    const std::string strace = StracePath();
    if (strace.empty())
        GTEST_SKIP() << "strace is not installed";
    Workbench bench;
    std::string why;
    ASSERT_TRUE(bench.Ready(&why)) << why;
    const std::string folder = bench.Path("out");
    std::vector<HostView> views;
    for (size_t i = 0; i < 3; ++i) {
        const ScenarioRun& run = Scenario()[i];
        SCOPED_TRACE(run.label);
        std::string error;
        bench.ChangeSis(run.sisChange, &error);
        ASSERT_EQ(error, "");
        const FolderSnapshot before = TakeSnapshot(folder);
        const std::string recordFile = bench.Path(std::string("record-") + run.label);
        std::vector<std::string> tracer{strace};
        for (const std::string& option : RecordOptions(recordFile))
            tracer.push_back(option);
        const BridgeResult result = bench.Run(run, folder, bench.Path("logs"), tracer);
        ASSERT_EQ(result.exitCode, 0) << result.out << result.err;

        const SyscallRecord record = ReadSyscallRecord(ReadText(recordFile), folder);
        const DurabilityReport report = CheckDurability(record, folder, before);
        EXPECT_TRUE(report.errors.empty()) << Describe(report);
        // What the rules look for is in the record, or their silence means nothing.
        EXPECT_NE(report.updateNamed, 0u) << "no update file was named";
        EXPECT_NE(report.cacheCommitted, 0u) << "the cache's commit is not in the record";
        EXPECT_NE(report.configNamed, 0u) << "SchoolConfig.xml was not named";
        EXPECT_NE(report.succeeded, 0u) << "no status file said Succeeded";
        if (!run.attendanceOnly) {
            EXPECT_GT(report.importsNamed, 29u);
        }
        if (i == 0) {
            EXPECT_EQ(report.foldersMade, 5u)
                << "the folder, Attendance and the three photo folders";
        }
        EXPECT_TRUE(report.violations.empty()) << Describe(report);

        views.push_back(ReadHostView(folder, &error));
        EXPECT_EQ(error, "");
    }
    // The attendance run carries the changes made before it: codes changed, a row
    // deleted, rows added.
    size_t changed = 0, deleted = 0, added = 0;
    for (const auto& [key, code] : views[1]) {
        const auto now = views[2].find(key);
        if (now == views[2].end())
            ++deleted;
        else if (now->second != code)
            ++changed;
    }
    for (const auto& entry : views[2])
        added += views[1].count(entry.first) == 0 ? 1 : 0;
    EXPECT_GT(changed, 0u);
    EXPECT_EQ(deleted, 1u);
    EXPECT_GT(added, 0u);
}
