// A full run whose output folder (and log folder) runs out of space: the folder is
// a small tmpfs, mounted for the test with room for base and a spread of parts of
// what the run adds. After each run that failed: exit code 1 and the failure in the
// status files, nothing half-written, no update date moved on, no cached row marked
// exported that no whole update file carries; with room again, one clean run gives
// what a run that never failed gives. Where mounting is not allowed (no
// CAP_SYS_ADMIN), the test is skipped and says so.
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "RunSupport.h"

using namespace reliability;

namespace {

int DiskSizes() {
    if (const char* given = std::getenv("KORVATH_RELIABILITY_DISKS")) return std::max(1, std::atoi(given));
#if defined(__SANITIZE_ADDRESS__)
    return 2;
#else
    return 5;
#endif
}

class FullDiskTest : public ReliabilityTest {
protected:
    void TearDown() override {
        if (!mounted_.empty()) umount2(mounted_.c_str(), MNT_DETACH);
    }

    // Mounts a tmpfs of `bytes` at the mount point; false with the reason.
    bool Mount(unsigned long long bytes, std::string& why) {
        if (!mounted_.empty()) umount2(mounted_.c_str(), MNT_DETACH);
        mounted_.clear();
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (mount("tmpfs", point_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why = std::strerror(errno);
            return false;
        }
        mounted_ = point_;
        return true;
    }
    bool Grow(unsigned long long bytes) {
        const std::string options = "size=" + std::to_string(bytes);
        return mount("tmpfs", point_.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
    }
    unsigned long long Used() const {
        struct statvfs info {};
        statvfs(point_.c_str(), &info);
        return static_cast<unsigned long long>(info.f_blocks - info.f_bfree) * info.f_frsize;
    }

    std::string point_;
    std::string mounted_;
};

// Every line that reports a refused write, close or log line names the system's
// reason; the number of such lines.
int ExpectRefusedWritesSayWhy(const std::string& output) {
    int refused = 0;
    size_t at = 0;
    while (at < output.size()) {
        size_t end = output.find('\n', at);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(at, end - at);
        at = end + 1;
        for (const char* what : {"Error writing to file: ", "Error closing file: ", "Could not write to: "}) {
            if (line.find(what) == std::string::npos) continue;
            ++refused;
            EXPECT_NE(line.find("(No space left on device)"), std::string::npos) << line;
        }
    }
    return refused;
}

}  // namespace

TEST_F(FullDiskTest, ARunOutOfSpaceFailsCleanlyAndTheNextRunRecovers) {
    point_ = ScratchFolder() + "disk";
    std::filesystem::create_directories(point_);
    std::string why;
    if (!Mount(256ull << 20, why))
        GTEST_SKIP() << "Full-disk test skipped: mounting a tmpfs for it is not allowed here (" << why
                     << "); it needs root with CAP_SYS_ADMIN.";

    // How much base takes, and how much more a run needs at its peak: each file
    // it replaces is written whole beside the old one before it takes its name.
    const std::string folder = point_ + "/out/";
    CopyFolder(base, folder);
    const unsigned long long baseUsed = Used();
    unsigned long long peak = 64 * 1024;  // the cache's journal, the log's copy
    for (const auto& [name, bytes] : referenceFiles) peak += (bytes.size() / 4096 + 1) * 4096;
    const unsigned long long fullUsed = baseUsed + peak;

    allowMissingStatus = true;
    const int sizes = DiskSizes() * 2;
    int failedRuns = 0;
    int refusedWrites = 0;
    for (int i = 0; i < sizes; ++i) {
        // From just the room base needs to nearly all a run needs, page-aligned.
        const unsigned long long room = baseUsed + (fullUsed - baseUsed) * i / sizes;
        const unsigned long long bytes = (room / 4096 + 1) * 4096;
        SCOPED_TRACE("a disk of " + std::to_string(bytes) + " bytes (base needs " + std::to_string(baseUsed) +
                     ", a run adds " + std::to_string(fullUsed - baseUsed) + ")");
        ASSERT_TRUE(Mount(bytes, why)) << why;
        try {
            CopyFolder(base, folder);
        } catch (const std::exception&) {
            continue;  // not even base fits
        }
        RunOptions options;
        options.now = kFailingNow;
        // Every second run logs elsewhere: then the output files alone fill the disk.
        const RunResult run =
            RunBridge(RunArguments(folder, i % 2 == 1 ? ScratchFolder() + "disk-logs" : std::string()), options);
        ASSERT_FALSE(run.hung);
        if (run.exitCode != 0) {
            ++failedRuns;
            ExpectFailureReported(folder, run);
            ExpectNothingLostOrHalfWritten(folder);
            refusedWrites += ExpectRefusedWritesSayWhy(run.out + run.err);
        }
        ASSERT_TRUE(Grow(256ull << 20));
        ExpectCleanRunRecovers(folder);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(failedRuns, 0);
    EXPECT_GT(refusedWrites, 0) << "no run was refused a write of a file";
    std::printf("[reliability] full disk: %d disk sizes, %d runs ran out of space; every run held\n", sizes,
                failedRuns);
}
