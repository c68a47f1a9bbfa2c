// A full run with one ODBC call failed: each connect and disconnect, and a spread
// of the statements, fetches and value reads of a full run (ExtractFlags -1),
// failed in turn with a lost connection (08S01), a time-out (HYT00) or a rejected
// statement (42000). A run that gets over the failure must have done the whole job
// (what a run that never failed does). After each failed run: exit code 1 and the failure in the
// status files and records, nothing half-written, no update date moved on, no
// cached row marked exported that no whole update file carries; one clean run
// afterwards gives what a run that never failed gives.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "RunSupport.h"

using namespace reliability;

namespace {

// At most this many positions of one kind (all of them when there are fewer):
// KORVATH_RELIABILITY_POSITIONS, else 10 (3 in the sanitizer build, whose runs
// are several times slower).
int MostPositions() {
    if (const char* given = std::getenv("KORVATH_RELIABILITY_POSITIONS")) return std::max(1, std::atoi(given));
#if defined(__SANITIZE_ADDRESS__)
    return 3;
#else
    return 10;
#endif
}

// Positions 1..count, all of them or `most` spread evenly from the first to the last.
std::vector<long long> Spread(long long count, int most) {
    std::vector<long long> positions;
    if (count <= most) {
        for (long long p = 1; p <= count; ++p) positions.push_back(p);
        return positions;
    }
    for (int i = 0; i < most; ++i) {
        const long long p = 1 + (count - 1) * i / (most - 1);
        if (positions.empty() || positions.back() != p) positions.push_back(p);
    }
    return positions;
}

class InjectedFaultTest : public ReliabilityTest {
protected:
    // Fails each chosen call of kind in a run of its own and checks what follows.
    void FailCalls(const std::string& kind, int most) {
        const long long count = referenceRun.counts[kind];
        ASSERT_GT(count, 0) << "a full run makes no " << kind << " call";
        static const char* const states[] = {"08S01", "HYT00", "42000"};
        const std::vector<long long> positions = Spread(count, most);
        int i = 0;
        int absorbed = 0;
        for (long long n : positions) {
            const std::string state = states[i++ % 3];
            SCOPED_TRACE(kind + " call " + std::to_string(n) + " of " + std::to_string(count) + ", " + state);
            const std::string folder = CopyOfBase(kind + "-" + std::to_string(n));
            RunOptions options;
            options.now = kFailingNow;
            options.fault = kind + ":" + std::to_string(n) + ":" + state;
            const RunResult failed = RunBridge(RunArguments(folder), options);
            ASSERT_FALSE(failed.hung) << "the run hung";
            EXPECT_TRUE(failed.fired) << "the run never made that call";
            if (failed.exitCode == 0) {
                // The run got over the failure: then it did the whole job.
                ++absorbed;
                ExpectSameAsReference(folder);
                continue;
            }
            ExpectFailureReported(folder, failed);
            EXPECT_NE(failed.out.find("[fault injection] " + kind + " call " + std::to_string(n) + " failed with SQLSTATE " +
                                      state),
                      std::string::npos)
                << "no record names the failure:\n" << failed.out;
            ExpectNothingLostOrHalfWritten(folder);
            for (const auto& [name, bytes] : OutputFiles(folder))
                EXPECT_EQ(name.find(".tmp"), std::string::npos) << name << " is left behind";
            ExpectCleanRunRecovers(folder);
            if (HasFatalFailure()) return;
        }
        std::printf("[reliability] %s: %zu of %lld call positions failed in turn (%d runs got over it); every run held\n",
                    kind.c_str(), positions.size(), count, absorbed);
    }
};

}  // namespace

TEST_F(InjectedFaultTest, EveryConnectAndDisconnect) {
    FailCalls("connect", 1000);
    FailCalls("disconnect", 1000);
}

TEST_F(InjectedFaultTest, StatementsAtASpreadOfPositions) { FailCalls("execute", MostPositions()); }

TEST_F(InjectedFaultTest, FetchesAtASpreadOfPositions) { FailCalls("fetch", MostPositions()); }

TEST_F(InjectedFaultTest, ValueReadsAtASpreadOfPositions) { FailCalls("getdata", MostPositions()); }
