#include "XClock.h"

#include <ctime>

XClock::Reading (*XClock::Now)() = XClock::SystemNow;

XClock::Reading XClock::SystemNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    Reading r;
    r.year = local.tm_year + 1900;
    r.month = local.tm_mon + 1;
    r.day = local.tm_mday;
    r.hour = local.tm_hour;
    r.minute = local.tm_min;
    r.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    r.millisecond = static_cast<int>(now.tv_nsec / 1000000);
    return r;
}
