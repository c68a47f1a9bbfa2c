// The test program of the reliability tests, which is also the bridge the tests
// run: started with KORVATH_RELIABILITY_BRIDGE set it is korvath-bridge (the
// same start-up as app/main.cpp) with test seams the shipped program does not
// have: a clock, the fault injection of the ADO stand-in and the wait for a
// locked cache, set from the environment. Without it, it runs the tests.
//
//   KORVATH_TEST_NOW=YYYY-MM-DD HH:MM:SS   the clock starts there and runs on
//   KORVATH_FAULT=count | KIND:N:SQLSTATE  counts the ODBC calls, or fails one
//   KORVATH_FAULT_REPORT=FILE             where the counts go when the run ends
//   KORVATH_TEST_BUSY_MS=N                how long a locked attendance cache is
//                                         waited for (SQLite's busy timeout)
//   KORVATH_TEST_PAUSE=POINT:DIR          at the cache's point POINT ("open",
//                                         "export") the run writes DIR/POINT.reached
//                                         and waits for DIR/POINT.go
#include "BridgeBase.h"
#include "CachePause.h"
#include "GuiOptions.h"
#include "ProcessArguments.h"
#include "XClock.h"
#include "ado/FaultInjection.h"
#include "database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <clocale>
#include <fstream>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

QDateTime& ClockStart() {
    static QDateTime start;
    return start;
}

QElapsedTimer& ClockRunning() {
    static QElapsedTimer timer;
    return timer;
}

XClock::Reading TestNow() {
    const QDateTime now = ClockStart().addMSecs(ClockRunning().elapsed());
    const QDate d = now.date();
    const QTime t = now.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()};
}

void ArmFault(const std::string& text) {
    using ado::FaultInjection;
    if (text == "count") {
        FaultInjection::Count();
        return;
    }
    const size_t first = text.find(':');
    const size_t second = text.find(':', first + 1);
    const FaultInjection::Kind kind = FaultInjection::KindNamed(text.substr(0, first));
    if (first == std::string::npos || second == std::string::npos || kind == FaultInjection::kKindCount) {
        std::fprintf(stderr, "KORVATH_FAULT: \"%s\" is not count or KIND:N:SQLSTATE\n", text.c_str());
        std::exit(99);
    }
    FaultInjection::Arm(kind, std::atoll(text.substr(first + 1, second - first - 1).c_str()), text.substr(second + 1));
}

void ReportFault(const char* path) {
    using ado::FaultInjection;
    FILE* out = std::fopen(path, "w");
    if (out == nullptr)
        return;
    for (int k = 0; k < FaultInjection::kKindCount; ++k) {
        const auto kind = static_cast<FaultInjection::Kind>(k);
        std::fprintf(out, "%s %lld\n", FaultInjection::Name(kind), static_cast<long long>(FaultInjection::Calls(kind)));
    }
    std::fprintf(out, "fired %d\n", FaultInjection::Fired() ? 1 : 0);
    std::fclose(out);
}

// The run waits at one point of its cache for the test to change the cache.
void ArmPause(const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
        std::fprintf(stderr, "KORVATH_TEST_PAUSE: \"%s\" is not POINT:DIR\n", text.c_str());
        std::exit(99);
    }
    const std::string point = text.substr(0, colon);
    const std::string folder = text.substr(colon + 1);
    CachePause::Set([point, folder](CachePause::Point at) {
        if (point != CachePause::Name(at)) return;
        std::ofstream(folder + "/" + point + ".reached") << getpid();
        // A test that never answers must not keep the run for ever.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (access((folder + "/" + point + ".go").c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
}

int RunAsBridge(int argc, char** argv) {
    if (const char* now = std::getenv("KORVATH_TEST_NOW")) {
        ClockStart() = QDateTime::fromString(QString::fromLatin1(now), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!ClockStart().isValid()) {
            std::fprintf(stderr, "KORVATH_TEST_NOW: \"%s\" is not YYYY-MM-DD HH:MM:SS\n", now);
            return 99;
        }
        ClockRunning().start();
        XClock::Now = TestNow;
    }
    if (const char* fault = std::getenv("KORVATH_FAULT"))
        ArmFault(fault);
    if (const char* pause = std::getenv("KORVATH_TEST_PAUSE"))
        ArmPause(pause);
    if (const char* busy = std::getenv("KORVATH_TEST_BUSY_MS"))
        sqlite::Database::SetBusyTimeout(std::atoi(busy));

    // As app/main.cpp.
    ProcessArguments::Capture(argc, argv);
    stripGuiOptions(argc, argv);
    QCoreApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    int result = 0;
    {
        BridgeBase bridge;
        result = bridge.processCommandLine(argc, argv);
    }
    if (const char* report = std::getenv("KORVATH_FAULT_REPORT"))
        ReportFault(report);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("KORVATH_RELIABILITY_BRIDGE") != nullptr)
        return RunAsBridge(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
