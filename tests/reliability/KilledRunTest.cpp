// A full run killed with SIGKILL at a spread of points (after a number of lines of
// its standard output: records and console log lines, one per step): nothing
// half-written, no update date moved on unless the run got that far, no cached row
// marked exported that no whole update file carries, nothing that claims the
// killed run succeeded; one clean run afterwards gives what a run that never
// failed gives.
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

#include "RunSupport.h"

using namespace reliability;

namespace {

int KillPoints() {
    if (const char* given = std::getenv("KORVATH_RELIABILITY_KILLS")) return std::max(2, std::atoi(given));
#if defined(__SANITIZE_ADDRESS__)
    return 4;
#else
    return 12;
#endif
}

// How many of the run's last lines each get a kill of their own.
int LastLines() {
#if defined(__SANITIZE_ADDRESS__)
    return 4;
#else
    return 8;
#endif
}

using KilledRunTest = ReliabilityTest;

}  // namespace

TEST_F(KilledRunTest, KilledAtASpreadOfPointsLeavesNothingHalfDoneAndRecovers) {
    const int total = referenceRun.lines;
    ASSERT_GT(total, 2);
    // A spread over the whole run, and each of its last lines: the export of
    // the changed attendance, the update file's name and SchoolConfig.xml come
    // last, one after another.
    std::vector<int> lines;
    const int spread = std::min(KillPoints(), total - 1);
    for (int i = 0; i < spread; ++i) lines.push_back(1 + (total - 2) * i / std::max(1, spread - 1));
    for (int line = std::max(1, total - LastLines()); line < total; ++line) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    const int points = static_cast<int>(lines.size());
    int killedBeforeTheEnd = 0;
    for (int line : lines) {
        SCOPED_TRACE("killed after line " + std::to_string(line) + " of " + std::to_string(total));
        const std::string folder = CopyOfBase("killed-" + std::to_string(line));
        RunOptions options;
        options.now = kFailingNow;
        options.killAtLine = line;
        const RunResult killed = RunBridge(RunArguments(folder), options);
        ASSERT_FALSE(killed.hung);
        ExpectNothingLostOrHalfWritten(folder);
        if (killed.killed && ReadBytes(folder + "SchoolConfig.xml") == baseFiles.at("SchoolConfig.xml")) {
            ++killedBeforeTheEnd;
            // What the earlier run left must not pass for this run's result.
            const bool finished = !ReadBytes(folder + "finished_bridge.tmp").empty();
            const std::string status = ReadBytes(folder + "Data ExtractorStatus.tmp");
            EXPECT_FALSE(finished && status.find("\tSucceeded") != std::string::npos)
                << "the killed run's folder says it finished and succeeded: " << status;
        }
        ExpectCleanRunRecovers(folder);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(killedBeforeTheEnd, 0);
    std::printf("[reliability] SIGKILL at %d points of %d output lines (%d before the run's end); every run held\n",
                points, total, killedBeforeTheEnd);
}
