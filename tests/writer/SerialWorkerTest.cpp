// The cache writer's thread: jobs in order, the poster held back by the bound,
// a failed job's exception handed to the poster with its own type and text,
// nothing run after it, and the thread joined on every path.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "SerialWorker.h"
#include "XException.h"

TEST(SerialWorker, RunsJobsInOrderAndHoldsThePosterAtTheBound) {
    SerialWorker worker(2);
    std::vector<int> done;  // the worker's alone until Drain
    std::atomic<bool> started{false}, release{false};
    std::atomic<int> posted{0};
    // The first job blocks the worker; two more fill the queue; the third
    // post must wait until the worker moves on.
    ASSERT_TRUE(worker.Post([&] {
        started = true;
        while (!release) std::this_thread::yield();
        done.push_back(0);
    }));
    while (!started) std::this_thread::yield();
    std::thread poster([&] {
        for (int i = 1; i <= 3; ++i) {
            EXPECT_TRUE(worker.Post([&done, i] { done.push_back(i); }));
            ++posted;
        }
    });
    while (posted < 2) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(2, posted.load());
    release = true;
    poster.join();
    worker.Drain();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), done);
}

TEST(SerialWorker, AFailedJobStopsTheRestAndItsExceptionReachesThePoster) {
    SerialWorker worker(4);
    std::vector<int> done;
    std::atomic<bool> release{false};
    worker.Post([&] {
        while (!release) std::this_thread::yield();
        done.push_back(1);
    });
    worker.Post([] { XThrow(0, "The row of student %s could not be stored.", "S2"); });
    worker.Post([&] { done.push_back(3); });
    release = true;
    try {
        worker.Drain();
        ADD_FAILURE() << "no exception";
    } catch (const XException& e) {
        EXPECT_STREQ("The row of student S2 could not be stored.", e.what());
    }
    EXPECT_EQ(std::vector<int>{1}, done);
    // For good: nothing more is taken, and the failure was handed over once.
    EXPECT_FALSE(worker.Post([&] { done.push_back(4); }));
    EXPECT_NO_THROW(worker.Drain());
    EXPECT_EQ(std::vector<int>{1}, done);
}

TEST(SerialWorker, GoingAwayWithJobsWaitingJoinsWithoutRunningThem) {
    std::atomic<int> ran{0};
    std::atomic<bool> started{false}, release{false};
    std::thread releaser;
    {
        SerialWorker worker(8);
        worker.Post([&] {
            started = true;
            while (!release) std::this_thread::yield();
            ++ran;
        });
        for (int i = 0; i < 5; ++i) worker.Post([&] { ++ran; });
        while (!started) std::this_thread::yield();
        releaser = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release = true;
        });
    }
    releaser.join();
    // The running job ended; the waiting ones were dropped.
    EXPECT_EQ(1, ran.load());
}
