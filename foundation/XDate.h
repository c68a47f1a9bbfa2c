// XDate: a calendar date as one day number of the proleptic Gregorian
// calendar, counted from 1600-01-01 = 0 (1899-12-30, day 0 of OLE dates, is
// 109571; 2000-01-01 is 146097). All 32 bits set is the null date, which
// equals null and orders before every valid date.
//
// Dates are formatted and parsed by token patterns such as "YYYY-MM-DD",
// "DD-MMM-YYYY" or "yyyymmdd" (tokens are case-insensitive). Two process-wide
// tables serve them, filled once before main runs (InitYearWindow,
// InitNames): the window that maps two-digit years to centuries, and the
// locale's month and day names in Windows-1252.
//
// A plain value; parsing never throws (a text that does not match gives the
// null date); formatting throws only XString's allocation failures, and the
// calendar arithmetic only for a result outside the calendar it serves.
// One thread; no locks.
#pragma once

#include <cstdint>

#include "XString.h"

class XDate {
public:
    static const uint32_t kNull = 0xFFFFFFFFu;

    XDate() : day_(kNull) {}  // null
    explicit XDate(uint32_t dayNumber) : day_(dayNumber) {}
    // Parses text by format; null when it does not match.
    XDate(const char* format, const char* text);

    uint32_t DayNumber() const { return day_; }
    bool IsNull() const { return day_ == kNull; }

    // The machine's local date (XClock::Now); returns the date.
    XDate& SetToday();
    // Year below 1600, month or day 0 or below give null. A day past the end
    // of its month counts on into the following months (2013-02-31 is
    // 2013-03-03); a month past 12 counts on into the following years.
    XDate& SetYMD(int year, int month, int day);
    // The calendar fields of a valid date.
    void GetYMD(int* year, int* month, int* day) const;
    // month is first brought into 1 to 12 by whole years (0 is December of
    // the year before).
    static int DaysInMonth(int month, int year);
    static bool IsLeapYear(int year);

    // The sum and the difference of the day numbers.
    XDate operator+(const XDate& days) const { return XDate(day_ + days.day_); }
    XDate operator-(const XDate& other) const { return XDate(day_ - other.day_); }
    // Calendar arithmetic: a null date counts as 1600-01-01. With years and
    // months both 0 only the day number moves; otherwise the fields move and
    // a day past the end of its month counts on (2013-01-31 plus one month is
    // 2013-03-03). A result outside 1600-01-01 to 9999-12-31 throws an
    // XException (ERANGE) and leaves the date as it was. Both return the date.
    XDate& Add(int years, int months, int days);
    XDate& Subtract(int years, int months, int days);
    static const uint32_t kLastDay = 3068036;  // 9999-12-31

    bool operator==(const XDate& other) const { return day_ == other.day_; }
    bool operator!=(const XDate& other) const { return day_ != other.day_; }
    // Null orders before every valid date and equals null.
    bool operator<(const XDate& other) const { return Rank() < other.Rank(); }
    bool operator>(const XDate& other) const { return Rank() > other.Rank(); }
    bool operator>=(const XDate& other) const { return Rank() >= other.Rank(); }

    // Pattern runs (upper or lower case alike): D, DD (day), DDD (day name,
    // 3 bytes), DDDD+ (day name); M, MM, MMM, MMMM+ likewise for the month;
    // W, WW, WWW (day name, 1 to 3 bytes), WWWW+ (day name); Y (last digit),
    // YY (last two digits), YYYY (year); anything else is copied. A null date
    // gives the empty text.
    XString Format(const char* pattern) const;
    XString Format(const XString& pattern) const { return Format(pattern.CStr()); }
    void Format(const char* pattern, XString& out) const;
    // True when text matched format; the date is set, or null.
    bool Parse(const char* format, const char* text) { return DoParse(format, text, *this); }
    XString ToString() const { return Format("YYYY-MM-DD"); }
    bool FromString(const char* text) { return Parse("YYYY-MM-DD", text); }
    // Exactly 0.0 gives null; otherwise the whole days (toward zero) from
    // 1899-12-30. Returns the date.
    XDate& FromOleDate(const double& value);

    // The token parser behind Parse, the parsing constructor and FromString:
    // keys YYYY, YY (through the two-digit-year window), MMM (month name),
    // MM and DD, matched by offset inside each run of letters or digits. True
    // only when year, month and day were all found and name a real day (a
    // month outside 1 to 12 or a day outside its month gives null and false,
    // never a rolled-over date); a year below 1600 gives null and true.
    static bool DoParse(const char* format, const char* text, XDate& out);

    // Start-up: base year = local year - 80; two-digit years up to the base
    // year's last two digits fall into the next century, the rest into the
    // base year's own (in 2026: 00-46 are 2000-2046, 47-99 are 1947-1999).
    static void InitYearWindow();
    // Start-up: month and day names of LC_TIME as the environment sets it
    // (LC_ALL, LC_TIME, LANG), in Windows-1252, at most 19 bytes each.
    static void InitNames();
private:
    XDate& Move(int64_t years, int64_t months, int64_t days);
    void FormatInto(const char* pattern, XString& out) const;
    // Monday = 0 to Sunday = 6 (1600-01-01 was a Saturday).
    int DayOfWeek() const { return static_cast<int>((day_ + 5) % 7); }
    // Null ranks below day 0.
    int64_t Rank() const { return day_ == kNull ? -1 : int64_t(day_); }

    uint32_t day_;  // days since 1600-01-01, or kNull
};
