/*
 * Holds the default clock and reads the system clock once, splitting that single reading into
 * local calendar fields and its milliseconds.
 */
#include "XClock.h"

#include <chrono>
#include <ctime>

XClock::Reading (*XClock::Now)() = XClock::SystemNow;

XClock::Reading XClock::SystemNow() {
    using namespace std::chrono;
    int64_t ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    time_t seconds = static_cast<time_t>(ms / 1000);
    tm local{};
    localtime_r(&seconds, &local);
    Reading r;
    r.year = local.tm_year + 1900;
    r.month = local.tm_mon + 1;
    r.day = local.tm_mday;
    r.hour = local.tm_hour;
    r.minute = local.tm_min;
    // A leap second reported as 60 is held at 59.
    r.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    r.millisecond = static_cast<int>(ms % 1000);
    return r;
}
