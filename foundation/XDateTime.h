// XDateTime: a date and a time of day; null when both parts are null.
//
// Formatted with one pattern holding date and time tokens ("YYYYMMDDHHNNSS",
// "dd-mmm-yyyy hh:nn:ss"): the date tokens first, then the time tokens on
// that result. A plain value; parsing never throws. One thread; no locks.
#pragma once

#include "XDate.h"
#include "XString.h"
#include "XTime.h"

class XDateTime {
public:
    XDateTime() {}  // both null
    XDateTime(const XDate& d) : date(d) {}  // null time
    XDateTime(XDate d, XTime t) : date(d), time(t) {}

    // The machine's local date and time to the millisecond (XClock::Now);
    // returns the value.
    XDateTime& SetNow();
    // The time part moves first; the whole days it carries (or borrows) join
    // the days handed to XDate::Add (or XDate::Subtract). A null time counts
    // as midnight. A date moved out of XDate's calendar throws (XDate::Add)
    // and leaves the value as it was. Both return the value.
    XDateTime& Add(int years, int months, int days, int hours, int minutes, int seconds, int milliseconds);
    XDateTime& Subtract(int years, int months, int days, int hours, int minutes, int seconds, int milliseconds);
    bool IsNull() const { return date.IsNull() && time.IsNull(); }
    // By date, then by time; null orders first in each.
    bool operator>(const XDateTime& other) const;

    // The empty text when the date or the time is null.
    XString Format(const XString& pattern) const;
    // XDate::DoParse and XTime::Parse of the same format and text; true when
    // either part was set.
    bool Parse(const char* format, const char* text);
    // Exactly 0.0 gives null and null; a whole number gives midnight. The
    // time is rounded to the millisecond; one that rounds to the next
    // midnight moves the date on. Returns the value.
    XDateTime& FromOleDate(const double& value);
    // The date by "YYYY-MM-DD" from the start, the time by "HH:NN:SS.LLL"
    // from the twelfth byte (null for a text of 11 bytes or fewer); returns
    // what the time parse returned.
    bool FromString(const char* text);

    XDate date;
    XTime time;
};
