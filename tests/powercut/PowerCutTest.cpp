// A power cut on a real file system. The output folder lives on ext4 in an image
// file on a loop device, mounted with commit=1 and noauto_da_alloc: the journal
// commits every second, so metadata (names, renames, removals) reaches the disk at
// once, while data that was not flushed stays in memory, for as long as
// vm.dirty_expire_centisecs allows (60000, ten minutes, on the machine these tests
// were written on; they need at least ten seconds). The run is killed with SIGKILL
// at a chosen call (strace's fault injection, the count found in a record of the
// same run on the same input) or left to finish; two seconds later, once the
// journal has committed, the image file holds what the disk would hold after a
// cut. A copy of it is mounted (the journal is replayed) and the output folder
// taken out; then the rest of the sequence runs on it, and after each later run
// the host's view must equal that of the same runs never cut. Where the copy's
// status file says Succeeded, everything the run vouches for must be whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "CallPlan.h"
#include "LoopDisk.h"
#include "PowerCutSupport.h"
#include "SyscallRecord.h"

namespace fs = std::filesystem;
using namespace powercut;

namespace {

// In a run's order: the update file waiting whole under its pending name for the
// cache's commit that marks its rows, that commit, the file's final name.
enum class Cut { AfterPendingName, AfterCacheCommit, BeforeUpdateName, AfterUpdateName, AfterConfigName, AfterRun };

struct CutCase {
    size_t run;  // index into Scenario()
    Cut cut;
};

const char* CutName(Cut cut);

void PrintTo(const CutCase& c, std::ostream* out) {
    *out << Scenario()[c.run].label << ", " << CutName(c.cut);
}

const char* CutName(Cut cut) {
    switch (cut) {
        case Cut::AfterPendingName:
            return "AfterPendingName";
        case Cut::BeforeUpdateName:
            return "BeforeUpdateName";
        case Cut::AfterUpdateName:
            return "AfterUpdateName";
        case Cut::AfterCacheCommit:
            return "AfterCacheCommit";
        case Cut::AfterConfigName:
            return "AfterConfigName";
        case Cut::AfterRun:
            return "AfterRun";
    }
    return "?";
}

std::vector<CutCase> Cases() {
#if defined(__SANITIZE_ADDRESS__)
    // Runs under the sanitizer take several times as long: the cuts where a lost
    // flush costs the host attendance, and the end of a first and an attendance run.
    return {{1, Cut::AfterCacheCommit}, {2, Cut::AfterUpdateName}, {2, Cut::AfterCacheCommit},
            {2, Cut::AfterConfigName},  {0, Cut::AfterRun},        {2, Cut::AfterRun}};
#else
    std::vector<CutCase> cases;
    for (size_t run = 0; run < 3; ++run)
        for (Cut cut : {Cut::AfterPendingName, Cut::AfterCacheCommit, Cut::BeforeUpdateName, Cut::AfterUpdateName,
                        Cut::AfterConfigName, Cut::AfterRun})
            cases.push_back({run, cut});
    return cases;
#endif
}

// Why this machine cannot run the test; empty when it can.
std::string Unavailable() {
    if (StracePath().empty())
        return "strace is not installed";
    std::ifstream expire("/proc/sys/vm/dirty_expire_centisecs");
    long centiseconds = 0;
    if (!(expire >> centiseconds))
        return "vm.dirty_expire_centisecs cannot be read";
    if (centiseconds < 1000)
        return "vm.dirty_expire_centisecs is " + std::to_string(centiseconds) +
               ": data not flushed would reach the disk before the cut is taken";
    char pattern[] = "/tmp/korvath-powercut-probe-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        return "no scratch folder";
    const std::string why = LoopDisk::Unavailable(pattern);
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
    return why;
}

// A call as it can be told apart in two runs on different folders: its name and
// its paths relative to the folder, the random end of a status file's temporary
// name masked.
std::string Shape(const TracedCall& call, const std::string& folder) {
    std::string shape = call.name;
    for (const std::string& path : call.paths) {
        if (!Within(path, folder)) {
            shape += " -";
            continue;
        }
        std::string relative = path == folder ? "." : path.substr(folder.size() + 1);
        const size_t temporary = relative.rfind(".tmp.");
        if (temporary != std::string::npos && relative.size() == temporary + 11)
            relative.replace(temporary + 5, 6, "XXXXXX");
        shape += " " + relative;
    }
    return shape;
}

struct CutPlan {
    CallPlan call;      // the call SIGKILL comes at (it does not run)
    std::string shape;  // Shape() of that call
};

// Where in the run to stop it: at the call that names the update file (so that it
// does not run), or at the first call on the folder its thread makes after the
// update file got its pending name or its name, the cache's last commit or the naming of
// SchoolConfig.xml.
bool PlanCut(const SyscallRecord& record, const std::string& folder, Cut cut, CutPlan* plan,
             std::string* why) {
    const std::vector<TracedCall>& calls = record.calls;
    size_t target = calls.size();
    for (size_t i = 0; i < calls.size(); ++i) {
        const TracedCall& call = calls[i];
        if (!call.returned || call.value != 0)
            continue;
        const std::string named = NewName(call);
        const std::string name = fs::path(named).filename().string();
        if ((cut == Cut::BeforeUpdateName || cut == Cut::AfterUpdateName) &&
            target == calls.size() && Within(named, folder) && name.rfind("Update ", 0) == 0 &&
            name.size() > 4 && name.compare(name.size() - 4, 4, ".GRU") == 0)
            target = i;
        if (cut == Cut::AfterPendingName && target == calls.size() && Within(named, folder) &&
            name.rfind("Update ", 0) == 0 && name.find(".GRU.") != std::string::npos &&
            name.compare(name.size() - 4, 4, ".tmp") == 0 && name.size() > name.find(".GRU.") + 9)
            target = i;
        if (cut == Cut::AfterCacheCommit && (call.name == "unlink" || call.name == "unlinkat") &&
            !call.paths.empty() && call.paths[0] == folder + "/Attendance/Attendance.db-journal")
            target = i;
        if (cut == Cut::AfterConfigName && named == folder + "/SchoolConfig.xml")
            target = i;
    }
    if (target == calls.size()) {
        *why = std::string("the record of the uncut run shows no call for the cut ") + CutName(cut);
        return false;
    }
    size_t stop = target;
    if (cut != Cut::BeforeUpdateName) {
        stop = FindCall(record, target + 1, [&](const TracedCall& call) {
            return call.tid == calls[target].tid && !PathWithin(call, folder).empty();
        });
        if (stop == calls.size()) {
            *why = "the run makes no call on the folder after " + calls[target].text;
            return false;
        }
    }
    if (!PlanCall(record, folder, stop, &plan->call, why))
        return false;
    plan->shape = Shape(calls[stop], folder);
    return true;
}

bool SyncFileSystem(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool done = ::syncfs(fd) == 0;
    ::close(fd);
    return done;
}

class PowerCutTest : public testing::TestWithParam<CutCase> {
protected:
    void SetUp() override {
        static const std::string unavailable = Unavailable();
        if (!unavailable.empty())
            GTEST_SKIP() << unavailable;
        std::string why;
        ASSERT_TRUE(bench_.Ready(&why)) << why;
    }

    // Runs the sequence's run on the uncut folder (recorded) and again on the same
    // input on the loop disk, cut there; leaves what the disk kept in cut_.
    void RunAndCut(const ScenarioRun& run, Cut cut) {
        const std::string before = bench_.Path("before");
        const bool folderBefore = fs::exists(uncut_);
        if (folderBefore) {
            ASSERT_TRUE(CopyTree(uncut_, before));
        }
        if (fs::exists(uncutLogs_)) {
            ASSERT_TRUE(CopyTree(uncutLogs_, cutLogs_));
        }
        const std::string recordFile = bench_.Path("record");
        std::vector<std::string> recorder{StracePath()};
        for (const std::string& option : RecordOptions(recordFile))
            recorder.push_back(option);
        const BridgeResult uncut = bench_.Run(run, uncut_, uncutLogs_, recorder);
        ASSERT_EQ(uncut.exitCode, 0) << uncut.out << uncut.err;
        whole_ = VouchedFiles(uncut_);
        CutPlan plan;
        if (cut != Cut::AfterRun) {
            std::string why;
            ASSERT_TRUE(
                PlanCut(ReadSyscallRecord(ReadText(recordFile), uncut_), uncut_, cut, &plan, &why))
                << why;
        }

        const std::string image = bench_.Path("disk.img");
        const std::string crashed = bench_.Path("crashed.img");
        ASSERT_EQ(LoopDisk::MakeImage(image, 64), "");
        {
            LoopDisk disk(image, bench_.Path("mnt"), "commit=1,noauto_da_alloc");
            ASSERT_EQ(disk.Failure(), "");
            const std::string out = disk.MountPoint() + "/out";
            if (folderBefore) {
                // The earlier runs' output is on the disk before the run starts.
                ASSERT_TRUE(CopyTree(before, out));
                ASSERT_TRUE(SyncFileSystem(disk.MountPoint()));
            }
            if (cut == Cut::AfterRun) {
                const BridgeResult finished = bench_.Run(run, out, cutLogs_);
                ASSERT_EQ(finished.exitCode, 0) << finished.out << finished.err;
            } else {
                const std::string cutRecord = bench_.Path("cut-record");
                std::vector<std::string> injector{StracePath()};
                for (const std::string& option :
                     InjectOptions(plan.call, out, "signal=SIGKILL", cutRecord))
                    injector.push_back(option);
                const BridgeResult killed = bench_.Run(run, out, cutLogs_, injector);
                ASSERT_FALSE(killed.timedOut);
                ASSERT_EQ(killed.exitCode, -1)
                    << "the run was not cut (" << plan.shape << ", count " << plan.call.when
                    << "): " << killed.out << killed.err;
                std::string landed;
                for (const TracedCall& call : ReadSyscallRecord(ReadText(cutRecord), out).calls)
                    if (!call.returned)
                        landed = Shape(call, out);
                ASSERT_EQ(landed, plan.shape) << "the cut came at another call than planned";
            }
            // The journal commits within a second: then the image holds what the
            // disk would after a cut.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            std::string output;
            ASSERT_EQ(Shell("cp --sparse=always '" + image + "' '" + crashed + "'", &output), 0)
                << output;
            EXPECT_EQ(disk.Release(), "");
        }
        {
            LoopDisk after(crashed, bench_.Path("mnt-after"), "");
            ASSERT_EQ(after.Failure(), "");
            const std::string out = after.MountPoint() + "/out";
            if (fs::exists(out)) {
                ASSERT_TRUE(CopyTree(out, cut_));
            }
            EXPECT_EQ(after.Release(), "");
        }
        std::error_code ignored;
        fs::remove(image, ignored);
        fs::remove(crashed, ignored);

        // A status file that survived saying Succeeded vouches for every file the
        // run wrote for the host.
        if (ReadText(cut_ + "/Data ExtractorStatus.tmp").find("Succeeded") != std::string::npos) {
            const std::map<std::string, std::string> kept = VouchedFiles(cut_);
            for (const auto& [name, bytes] : whole_) {
                const auto it = kept.find(name);
                EXPECT_TRUE(it != kept.end() && it->second == bytes)
                    << name << " is "
                    << (it == kept.end() ? "missing" : std::to_string(it->second.size()) + " bytes")
                    << " after the cut, where the run wrote " << bytes.size()
                    << " bytes, though the status file says Succeeded";
            }
        }
    }

    Workbench bench_;
    const std::string uncut_ = bench_.Path("uncut");
    const std::string uncutLogs_ = bench_.Path("uncut-logs");
    const std::string cut_ = bench_.Path("cut");
    const std::string cutLogs_ = bench_.Path("cut-logs");
    std::map<std::string, std::string> whole_;
};

}  // namespace

// Cut anywhere, the runs that follow give the host what it would have had without
// the cut: nothing lost, nothing invented, no code other than the SIS's.
TEST_P(PowerCutTest, LaterRunsGiveTheHostWhatAnUncutSequenceGives) {
    const CutCase& c = GetParam();
    for (size_t i = 0; i < Scenario().size(); ++i) {
        const ScenarioRun& run = Scenario()[i];
        SCOPED_TRACE(run.label);
        std::string error;
        bench_.ChangeSis(run.sisChange, &error);
        ASSERT_EQ(error, "");
        if (i == c.run) {
            RunAndCut(run, c.cut);
            if (HasFatalFailure())
                return;
            continue;
        }
        const BridgeResult uncut = bench_.Run(run, uncut_, uncutLogs_);
        ASSERT_EQ(uncut.exitCode, 0) << uncut.out << uncut.err;
        if (i < c.run)
            continue;
        const BridgeResult after = bench_.Run(run, cut_, cutLogs_);
        EXPECT_EQ(after.exitCode, 0) << "the run after the cut failed: " << after.out << after.err;
        const HostView expected = ReadHostView(uncut_, &error);
        const HostView actual = ReadHostView(cut_, &error);
        EXPECT_EQ(error, "");
        EXPECT_TRUE(actual == expected) << "after " << run.label << ", cut " << CutName(c.cut)
                                        << " in " << Scenario()[c.run].label << ":\n"
                                        << DescribeDifference(expected, actual);
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, PowerCutTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<CutCase>& info) {
                             return std::string(Scenario()[info.param.run].label) + "_" +
                                    CutName(info.param.cut);
                         });
