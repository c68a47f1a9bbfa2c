// A write, a flush or a name the system refuses at the one moment where the
// update file and the cache's marks meet. The real program runs a short chain of
// runs on one output folder, with SIS changes between them, and again on a second
// folder where strace makes one chosen call fail (or kills the run there); the
// call is picked out of a record of the same run on the first folder. After the
// runs that follow, the host's view of the second folder (its update files taken
// in name order) must equal that of the first: a failure may fail a run, but
// never leaves the host with a code the SIS does not hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CallPlan.h"
#include "PowerCutSupport.h"
#include "SyscallRecord.h"

namespace fs = std::filesystem;
using namespace powercut;

namespace {

// On the sample SIS made for 10 March 2026: a first full run, an attendance run
// that afternoon after codes changed and rows went, one the next morning after a
// row was deleted and more codes changed, and one that afternoon with nothing
// changed.
const std::vector<ScenarioRun>& Chain() {
    static const std::vector<ScenarioRun> runs = {
        {"First", "2026-03-10 08:00:00", false, ""},
        {"Changed", "2026-03-10 15:00:00", true,
         "UPDATE attend SET attendc = CASE attendc WHEN 'A' THEN 'E' WHEN 'E' THEN 'T' ELSE 'A' END "
         "WHERE ddate >= '2026-03-04' AND suniq % 3 = 0;"
         "DELETE FROM attend WHERE ddate >= '2026-03-04' AND suniq % 5 = 1;"},
        {"RowDeleted", "2026-03-11 08:00:00", true,
         "DELETE FROM attend WHERE rowid = (SELECT min(rowid) FROM attend WHERE suniq % 3 = 0 "
         "AND ddate >= '2026-03-04');"
         "UPDATE attend SET attendc = CASE attendc WHEN 'A' THEN 'T' WHEN 'T' THEN 'E' ELSE 'A' END "
         "WHERE ddate >= '2026-03-03' AND suniq % 4 = 1;"},
        {"Unchanged", "2026-03-11 15:00:00", true, ""},
    };
    return runs;
}

const size_t kFaultedRun = 1;

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// "Update <stamp>.GRU.<generation>.tmp"
bool IsPendingName(const std::string& name) {
    const size_t gru = name.find(".GRU.");
    return name.rfind("Update ", 0) == 0 && gru != std::string::npos && EndsWith(name, ".tmp") &&
           name.size() > gru + 9;
}

// The names in folder that f accepts.
std::vector<std::string> Names(const std::string& folder, const std::function<bool(const std::string&)>& f) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        if (f(entry.path().filename().string())) names.push_back(entry.path().filename().string());
    return names;
}

class FailedWriteTest : public testing::Test {
protected:
    void SetUp() override {
        if (StracePath().empty()) GTEST_SKIP() << "strace is not installed";
        std::string why;
        ASSERT_TRUE(bench_.Ready(&why)) << why;
    }

    BridgeResult Run(size_t run, const std::string& folder, const std::vector<std::string>& tracer = {}) {
        return bench_.Run(Chain()[run], folder, folder + "-logs", tracer);
    }

    // Runs the chain's run on the clean folder (recorded) and returns the record.
    SyscallRecord RunRecorded(size_t run) {
        const std::string recordFile = bench_.Path("record");
        std::vector<std::string> recorder{StracePath()};
        for (const std::string& option : RecordOptions(recordFile)) recorder.push_back(option);
        const BridgeResult result = Run(run, clean_, recorder);
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        return ReadSyscallRecord(ReadText(recordFile), clean_);
    }

    // Runs the chain's run on the faulted folder with action at the planned call;
    // whether strace acted is in *acted.
    BridgeResult RunFaulted(size_t run, const CallPlan& plan, const std::string& action, bool* acted) {
        const std::string recordFile = bench_.Path("fault-record");
        std::vector<std::string> injector{StracePath()};
        for (const std::string& option : InjectOptions(plan, faulted_, action, recordFile))
            injector.push_back(option);
        const BridgeResult result = Run(run, faulted_, injector);
        const std::string record = ReadText(recordFile);
        *acted = record.find("(INJECTED)") != std::string::npos || record.find("= ?") != std::string::npos;
        return result;
    }

    void ChangeSis(size_t run) {
        std::string error;
        bench_.ChangeSis(Chain()[run].sisChange, &error);
        ASSERT_EQ(error, "");
    }

    // Runs the chain's run on both folders, the faulted one as is.
    void RunBoth(size_t run) {
        ChangeSis(run);
        const BridgeResult clean = Run(run, clean_);
        ASSERT_EQ(clean.exitCode, 0) << clean.out << clean.err;
        last_ = Run(run, faulted_);
    }

    void ExpectSameHostView(const std::string& after) {
        std::string error;
        const HostView expected = ReadHostView(clean_, &error);
        const HostView actual = ReadHostView(faulted_, &error);
        EXPECT_EQ(error, "");
        EXPECT_TRUE(actual == expected) << "after " << after << ":\n" << DescribeDifference(expected, actual);
    }

    std::string LogText(const std::string& folder) {
        std::string text;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder + "-logs", ignored)) text += ReadText(entry.path());
        return text;
    }

    // The chain with the update file's pending name left by a killed run, and
    // calls (a strace syscall set) on that file failing in the next run.
    void FailThePendingFile(const std::string& calls);

    Workbench bench_;
    const std::string clean_ = bench_.Path("clean");
    const std::string faulted_ = bench_.Path("faulted");
    BridgeResult last_;
};

// The index of the call that gives the update file its pending name.
size_t PendingName(const SyscallRecord& record, const std::string& folder) {
    return FindCall(record, 0, [&](const TracedCall& call) {
        const std::string named = NewName(call);
        return Within(named, folder) && IsPendingName(fs::path(named).filename().string());
    });
}

// A flush (fsync or fdatasync) on path by the thread of the call at index, after it.
size_t FlushAfter(const SyscallRecord& record, size_t index, const std::string& path) {
    if (index >= record.calls.size()) return index;
    const int tid = record.calls[index].tid;
    return FindCall(record, index + 1, [&](const TracedCall& call) {
        return call.tid == tid && NamedOneOf(call, {"fsync", "fdatasync"}) && !call.paths.empty() &&
               call.paths[0] == path;
    });
}

struct FaultCase {
    const char* name;
    // The call to fail, in the record of the faulted run on folder.
    std::function<size_t(const SyscallRecord&, const std::string& folder)> find;
    const char* action;
    bool fails;            // the run ends Failed
    const char* message;   // in its records; empty for none checked
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

const std::vector<FaultCase>& FaultCases() {
    static const std::vector<FaultCase> cases = {
        // The marks' commit: the journal's first flush fails; or the journal is
        // gone and the folder's flush after its removal fails, so that SQLite
        // cannot tell whether the commit reached the disk.
        {"MarksCommitsFirstFlush",
         [](const SyscallRecord& r, const std::string& folder) {
             return FlushAfter(r, PendingName(r, folder), folder + "/Attendance/Attendance.db-journal");
         },
         "error=EIO", true, "The exported attendance rows could not be marked in the attendance cache "},
        {"CacheFolderFlushAfterTheJournalGoes",
         [](const SyscallRecord& r, const std::string& folder) {
             const size_t pending = PendingName(r, folder);
             if (pending >= r.calls.size()) return pending;
             const size_t unlinked = FindCall(r, pending + 1, [&](const TracedCall& call) {
                 return call.tid == r.calls[pending].tid && NamedOneOf(call, {"unlink", "unlinkat"}) &&
                        !call.paths.empty() && call.paths[0] == folder + "/Attendance/Attendance.db-journal";
             });
             return FlushAfter(r, unlinked, folder + "/Attendance");
         },
         "error=EIO", true, "The exported attendance rows could not be marked in the attendance cache "},
        // The output folder after the pending name: the name may not be on the
        // disk, so the marks must not commit. A file system without folder
        // flushes is only a warning.
        {"FolderFlushAfterThePendingNameEIO",
         [](const SyscallRecord& r, const std::string& folder) {
             return FlushAfter(r, PendingName(r, folder), folder);
         },
         "error=EIO", true, "Error flushing the folder of file: "},
        {"FolderFlushAfterThePendingNameEINVAL",
         [](const SyscallRecord& r, const std::string& folder) {
             return FlushAfter(r, PendingName(r, folder), folder);
         },
         "error=EINVAL", false, "cannot be flushed to the disk (Invalid argument)"},
        // After the update file's name: the run fails with both names left,
        // and the next run drops the pending one once the folder is flushed.
        {"FolderFlushAfterTheUpdateName",
         [](const SyscallRecord& r, const std::string& folder) {
             const size_t named = FindCall(r, PendingName(r, folder), [&](const TracedCall& call) {
                 const std::string name = fs::path(NewName(call)).filename().string();
                 return Within(NewName(call), folder) && name.rfind("Update ", 0) == 0 && EndsWith(name, ".GRU");
             });
             return FlushAfter(r, named, folder);
         },
         "error=EIO", true, "Error flushing the folder of file: "},
        // The status file holds its line, but its name may not outlive a cut:
        // said on standard error, the run's own exit code kept.
        {"FolderFlushAfterTheStatusFile",
         [](const SyscallRecord& r, const std::string& folder) {
             const size_t named = FindCall(r, 0, [&](const TracedCall& call) {
                 return NewName(call) == folder + "/Data ExtractorStatus.tmp";
             });
             return FlushAfter(r, named, folder);
         },
         "error=EIO", false, "error\tStatus File Error\tWritten, but could not be flushed to the disk: "},
    };
    return cases;
}

class FailedFlushTest : public FailedWriteTest, public testing::WithParamInterface<FaultCase> {};

}  // namespace

// A run killed once its marks committed leaves its update file under the pending
// name; the next run meets a failure on that file, where it once flushed it again
// (and lost it when the flush failed) or where it links it to its name. The file
// is never removed while its rows stay marked: the run after gives the host what
// the chain without the failure gives.
void FailedWriteTest::FailThePendingFile(const std::string& calls) {
    RunBoth(0);
    ASSERT_EQ(last_.exitCode, 0) << last_.out << last_.err;

    ChangeSis(kFaultedRun);
    const auto isUpdate = [](const std::string& name) { return EndsWith(name, ".GRU"); };
    const std::vector<std::string> before = Names(clean_, isUpdate);
    ASSERT_EQ(Run(kFaultedRun, clean_).exitCode, 0);
    std::string update;
    for (const std::string& name : Names(clean_, isUpdate))
        if (std::find(before.begin(), before.end(), name) == before.end()) update = name;
    ASSERT_FALSE(update.empty());
    bool acted = false;
    const BridgeResult killed =
        RunFaulted(kFaultedRun, CallPlan{"link,linkat", "/" + update, 1, ""}, "signal=SIGKILL", &acted);
    ASSERT_EQ(killed.exitCode, -1) << "not killed at the link of " << update << ": " << killed.out << killed.err;
    const std::vector<std::string> pending = Names(faulted_, IsPendingName);
    ASSERT_EQ(pending.size(), 1u);

    ChangeSis(kFaultedRun + 1);
    ASSERT_EQ(Run(kFaultedRun + 1, clean_).exitCode, 0);
    const BridgeResult faulted = RunFaulted(kFaultedRun + 1, CallPlan{calls, "/" + pending[0], 1, ""}, "error=EIO", &acted);
    if (faulted.exitCode != 0) {
        EXPECT_TRUE(fs::exists(faulted_ + "/" + pending[0])) << "a failed run removed the file its rows are marked in";
        EXPECT_NE(faulted.out.find("(Input/output error)"), std::string::npos) << faulted.out;
    }

    for (size_t run = kFaultedRun + 2; run < Chain().size(); ++run) {
        SCOPED_TRACE(Chain()[run].label);
        RunBoth(run);
        EXPECT_EQ(last_.exitCode, 0) << last_.out << last_.err;
        ExpectSameHostView(Chain()[run].label);
    }
}

TEST_F(FailedWriteTest, APendingFileWhoseFlushFailsIsKeptForTheNextRun) { FailThePendingFile("fsync,fdatasync"); }

TEST_F(FailedWriteTest, APendingFileWhoseLinkFailsIsKeptForTheNextRun) { FailThePendingFile("link,linkat"); }

TEST_P(FailedFlushTest, TheRunsAfterGiveTheHostWhatTheChainWithoutTheFailureGives) {
    const FaultCase& c = GetParam();
    RunBoth(0);
    ASSERT_EQ(last_.exitCode, 0) << last_.out << last_.err;

    ChangeSis(kFaultedRun);
    const SyscallRecord record = RunRecorded(kFaultedRun);
    ASSERT_TRUE(record.errors.empty()) << record.errors.front();
    CallPlan plan;
    std::string why;
    ASSERT_TRUE(PlanCall(record, clean_, c.find(record, clean_), &plan, &why)) << why;
    const std::string config = ReadText(faulted_ + "/SchoolConfig.xml");
    bool acted = false;
    const BridgeResult faulted = RunFaulted(kFaultedRun, plan, c.action, &acted);
    ASSERT_TRUE(acted) << "strace did not fail " << plan.text << " (count " << plan.when << ")";
    const std::string status = ReadText(faulted_ + "/Data ExtractorStatus.tmp");
    if (c.fails) {
        EXPECT_EQ(faulted.exitCode, 1) << faulted.out << faulted.err;
        EXPECT_NE(status.find("\tFailed\t"), std::string::npos) << status;
        EXPECT_EQ(ReadText(faulted_ + "/SchoolConfig.xml"), config) << "SchoolConfig.xml records the failed update";
    } else {
        EXPECT_EQ(faulted.exitCode, 0) << faulted.out << faulted.err;
        EXPECT_NE(status.find("\tSucceeded\t"), std::string::npos) << status;
        ExpectSameHostView(Chain()[kFaultedRun].label);
    }
    EXPECT_NE((faulted.out + faulted.err + LogText(faulted_)).find(c.message), std::string::npos)
        << faulted.out << faulted.err;

    for (size_t run = kFaultedRun + 1; run < Chain().size(); ++run) {
        SCOPED_TRACE(Chain()[run].label);
        RunBoth(run);
        EXPECT_EQ(last_.exitCode, 0) << last_.out << last_.err;
        ExpectSameHostView(Chain()[run].label);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedFlushTest, testing::ValuesIn(FaultCases()),
                         [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });
