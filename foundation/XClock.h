// XClock: the one place that reads the machine's local wall-clock time.
//
// XDate::SetToday, XDateTime::SetNow and the two-digit-year window all read
// the time through XClock::Now, so unit tests can fix "now" by pointing it at
// a function of their own (and must put XClock::SystemNow back). The time
// zone is the process's (TZ). One thread; no locks.
#pragma once

class XClock {
public:
    // Local calendar fields of one instant.
    struct Reading {
        int year;         // e.g. 2026
        int month;        // 1 to 12
        int day;          // 1 to 31
        int hour;         // 0 to 23
        int minute;       // 0 to 59
        int second;       // 0 to 59 (60 for a leap second is reported as 59)
        int millisecond;  // 0 to 999
    };

    // The replaceable clock; XClock::SystemNow unless a test changed it.
    static Reading (*Now)();
    // The machine's local time (system clock and localtime_r).
    static Reading SystemNow();
};
