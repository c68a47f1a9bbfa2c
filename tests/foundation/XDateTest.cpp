/*
 * Checks XDate, XTime and XDateTime through their public calls: day numbers counted from
 * 1600-01-01, rollover and null rules, format tokens, strict parsing, arithmetic bounded to 1600
 * to 9999, and OLE conversion. Dates are built through SetYMD or FromString and read back as ISO
 * text, where a null value reads as empty text. The FixedClock fixture swaps XClock::Now for a
 * fixed reading and rebuilds the two-digit-year window from it. Each of its tests therefore sees
 * the same today, and the window is based on 2026. TearDown restores both for the tests that
 * follow.
 */
#include <gtest/gtest.h>

#include <string>

#include "XClock.h"
#include "XDate.h"
#include "XDateTime.h"
#include "XException.h"
#include "XTime.h"

namespace {

// Builds a date through SetYMD, which rolls months and days that are past their range forward and
// gives a null date for a year below 1600 or for a zero month or day.
XDate Ymd(int y, int m, int d) { return XDate().SetYMD(y, m, d); }
std::string Iso(const XDate& d) { return d.ToString().CStr(); }
// Milliseconds since midnight. For example, 9:05:07.042 is ((9*60+5)*60+7)*1000+42 = 32707042.
XTime Hms(int h, int n, int s, int ms = 0) { return XTime(((h * 60 + n) * 60 + s) * 1000 + ms); }
// The hour is unpadded before the colon, so 9:05:07.042. A null time formats as empty text.
std::string Clock(const XTime& t) { return t.Format("HH:NN:SS.LLL").CStr(); }

// The fields are year, month, day, hour, minute, second and millisecond, as
// ClockSeamDrivesTodayAndNow reads them back.
XClock::Reading FixedNow() { return {2026, 12, 16, 9, 5, 7, 42}; }

// Fixes "now" at 2026-12-16 09:05:07.042 and the two-digit-year window of 2026.
class FixedClock : public ::testing::Test {
protected:
    // InitYearWindow runs after Now is replaced, so the window it builds follows the fixed year
    // 2026 rather than the machine's date.
    void SetUp() override {
        XClock::Now = FixedNow;
        XDate::InitYearWindow();
    }
    // Puts the system clock back and rebuilds the window from it, so later tests do not inherit
    // the window of 2026.
    void TearDown() override {
        XClock::Now = XClock::SystemNow;
        XDate::InitYearWindow();
    }
};

}  // namespace

// Day 0 is 1600-01-01. 1600 is a leap year, so February 29 is day 59 and March 1 is day 60.
// 2000-01-01 is 146097, the number of days in 400 Gregorian years.
TEST(XDate, DayNumbers) {
    struct Case { int y, m, d; uint32_t day; };
    const Case cases[] = {
        {1600, 1, 1, 0},      {1600, 2, 29, 59},    {1600, 3, 1, 60},     {1899, 12, 30, 109571},
        {1900, 1, 1, 109573}, {2000, 1, 1, 146097}, {2013, 10, 1, 151119}, {3999, 12, 31, 876581},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ymd(c.y, c.m, c.d).DayNumber(), c.day) << c.y << "-" << c.m << "-" << c.d;
    }
    // GetYMD is the exact inverse, across leap days and century years.
    for (uint32_t n = 0; n < 900000; n += 7) {
        // The loop steps by 7 up to day 900000, past 3999-12-31 at 876581. Each day's year, month
        // and day must map back to the same number and name a real day of its month.
        int y, m, d;
        XDate(n).GetYMD(&y, &m, &d);
        ASSERT_EQ(Ymd(y, m, d).DayNumber(), n);
        ASSERT_LE(d, XDate::DaysInMonth(m, y));
    }
    // Day 151119 is 2013-10-01, a Tuesday. DDDD spells the whole weekday.
    EXPECT_EQ(XDate(151119).Format("DDDD").CStr(), std::string("Tuesday"));
    EXPECT_EQ(XDate(0).Format("DDDD").CStr(), std::string("Saturday"));
}

// Fields past their range carry forward. February 31 of 2013 is February's 28 days plus 3, so
// March 3; month 13 of 2013 is January 2014. A zero month or day, or a year below 1600, gives a
// null date instead.
TEST(XDate, RollOverAndNullRules) {
    EXPECT_EQ(Iso(Ymd(2013, 2, 31)), "2013-03-03");
    EXPECT_EQ(Iso(Ymd(2012, 2, 30)), "2012-03-01");
    EXPECT_EQ(Iso(Ymd(2013, 13, 5)), "2014-01-05");
    EXPECT_TRUE(Ymd(1599, 12, 31).IsNull());
    EXPECT_TRUE(Ymd(2013, 0, 1).IsNull());
    EXPECT_TRUE(Ymd(2013, 1, 0).IsNull());
    EXPECT_EQ(Iso(XDate()), "");

    struct Dim { int month, year, days; };
    // DaysInMonth first moves the month into its year. Month 0 of 2013 is December 2012 (31),
    // month 13 is January 2014 (31), and month 14 of 2011 is February 2012 (29). 1900 is a century
    // year that is not leap, while 2000 is.
    for (const Dim& c : {Dim{2, 2000, 29}, Dim{2, 1900, 28}, Dim{2, 2012, 29}, Dim{0, 2013, 31}, Dim{13, 2013, 31},
                         Dim{14, 2011, 29}, Dim{4, 2013, 30}}) {
        EXPECT_EQ(XDate::DaysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
    }

    // A null date orders before every real date, even day 0, and equals only another null.
    XDate null, first(0);
    EXPECT_TRUE(null < first);
    EXPECT_TRUE(first > null);
    EXPECT_TRUE(null >= null);
    EXPECT_FALSE(null > null);
    EXPECT_FALSE(null < null);
    EXPECT_TRUE(null == XDate());
    // + and - work on day numbers. 10 + 5 gives day 15, and March 1 minus February 1 of 2013 gives
    // 28, February's length.
    EXPECT_EQ((XDate(10) + XDate(5)).DayNumber(), 15u);
    EXPECT_EQ((Ymd(2013, 3, 1) - Ymd(2013, 2, 1)).DayNumber(), 28u);
}

// Months are applied before days, and a day past the month's end rolls over. 2013-03-31 minus one
// month is February 31, which is March 3, and 31 days earlier is January 31. Taking the days first
// would have given January 28.
TEST(XDate, AddAndSubtractFollowMonthEnds) {
    struct Case { const char* start; bool add; int y, m, d; const char* expected; };
    const Case cases[] = {
        {"2013-01-31", true, 0, 1, 0, "2013-03-03"},
        {"2013-12-15", true, 0, 1, 20, "2014-02-04"},
        {"2012-02-29", true, 1, 0, 0, "2013-03-01"},
        {"2013-10-01", true, 0, 0, 100, "2014-01-09"},
        {"2013-03-31", false, 0, 1, 0, "2013-03-03"},
        {"2013-03-15", false, 0, 3, 0, "2012-12-15"},
        {"2013-03-31", false, 0, 1, 31, "2013-01-31"},
        {"2013-01-01", false, 0, 0, 1, "2012-12-31"},
        {"2013-05-10", false, 1, 14, 0, "2011-03-10"},
    };
    for (const Case& c : cases) {
        XDate d;
        ASSERT_TRUE(d.FromString(c.start));
        if (c.add) {
            d.Add(c.y, c.m, c.d);
        } else {
            d.Subtract(c.y, c.m, c.d);
        }
        EXPECT_EQ(Iso(d), c.expected) << c.start << (c.add ? " + " : " - ") << c.y << "/" << c.m << "/" << c.d;
    }
    EXPECT_EQ(Iso(XDate().Add(0, 0, 31)), "1600-02-01");  // null counts as day 0
}

// Format replaces known letter runs and copies all other text. YYY, YYYYY and the mixed-case yYy
// are no tokens and pass through, Y gives the year's last digit, and MMMMMM spells the month as
// MMMM does. W runs give one to four letters of the weekday.
TEST(XDate, FormatTokens) {
    XDate d = Ymd(2013, 10, 1);  // a Tuesday
    struct Case { const char* pattern; const char* expected; };
    const Case cases[] = {
        {"YYYY-MM-DD", "2013-10-01"},     {"yyyy-mm-dd", "2013-10-01"},   {"MMM DD, YYYY", "Oct 01, 2013"},
        {"DD-MMM-YYYY", "01-Oct-2013"},   {"D/M/YY", "1/10/13"},          {"Y", "3"},
        {"MMMM MMMMMM", "October October"}, {"DDD DDDD", "Tue Tuesday"}, {"W WW WWW WWWW", "T Tu Tue Tuesday"},
        {"YYY YYYYY yYy", "YYY YYYYY yYy"}, {"mm/dd/yyyy", "10/01/2013"},   {"YYYYMMDD", "20131001"},
        {"Q: x", "Q: x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(d.Format(c.pattern).CStr()), c.expected) << c.pattern;
    }
    XString into("YYYY");
    d.Format(into.CStr(), into);  // the pattern may be the result's own text
    EXPECT_EQ(std::string(into.CStr()), "2013");
    EXPECT_EQ(std::string(Ymd(987, 1, 1).Format("YYYY").CStr()), "");  // null: year below 1600
    EXPECT_EQ(std::string(Ymd(1605, 1, 2).Format("YYYY D").CStr()), "1605 2");
}

// With the window of 2026, a two-digit year of 46 or below reads as 20xx and 47 or above as 19xx.
// Each case is checked through Parse and through the two-argument constructor.
TEST_F(FixedClock, ParsePatterns) {
    struct Case { const char* format; const char* text; bool ok; const char* expected; };
    const Case cases[] = {
        {"YYYY-MM-DD", "2013-10-01", true, "2013-10-01"},
        {"MM/DD/YYYY", "10/1/2013", true, "2013-10-01"},
        {"MM/DD/YYYY", "10/2013", false, ""},          // the day takes 20, no year is left
        {"YYYYMMDD", "20131001", true, "2013-10-01"},
        {"yyyymmdd", "20131001", true, "2013-10-01"},
        {"DD-MMM-YYYY", "01-Oct-2013", true, "2013-10-01"},
        {"dd-mmm-yyyy", "01-OCT-2013", true, "2013-10-01"},
        // No month is called so: no date, never December (once "01-Xyz-2013"
        // was read as 2013-12-01).
        {"DD-MMM-YYYY", "01-Xyz-2013", false, ""},
        {"DD-MMM-YYYY", "09-Foo-2026", false, ""},
        {"DD-MMM-YYYY", "09-Dec-2026", true, "2026-12-09"},
        {"YYYYMMMDD", "2013Oct01", true, "2013-10-01"},
        {"MM/DD/YY", "10/01/46", true, "2046-10-01"},  // the window of 2026
        {"MM/DD/YY", "10/01/47", true, "1947-10-01"},
        {"MM/DD/YY", "10/01/5", true, "2005-10-01"},
        {"MM/DD/YYYY", "10/01/213", false, ""},         // the four-digit year needs four digits
        {"MM/DD/YYYY", "10/01/1599", true, ""},         // matched, but before the calendar starts
        {"MMM DD YYYY HH:NN:SS", "Dec 16 2026 09:05:07", true, "2026-12-16"},
        {"YYYY-MM-DD", "", false, ""},
        {nullptr, "2013-10-01", false, ""},
    };
    for (const Case& c : cases) {
        // d starts at day 1, so an expected empty result proves that Parse cleared it, both on
        // failure and on a match before 1600.
        XDate d(1);
        EXPECT_EQ(d.Parse(c.format, c.text), c.ok) << c.text;
        EXPECT_EQ(Iso(d), c.expected) << c.text;
        EXPECT_EQ(Iso(XDate(c.format, c.text)), c.expected) << c.text;
    }
}

// A text from outside that names no real day is no date: never counted on into
// another day (a day first by mistake became a cut-off two years away).
TEST_F(FixedClock, TextsThatNameNoRealDayAreUnparsable) {
    // Unlike SetYMD, Parse rejects a month or day outside its real range instead of rolling it
    // over, and leaves the date null. February 29 needs a leap year, and a century year is leap
    // only when divisible by 400.
    struct Case { const char* format; const char* text; bool ok; const char* expected; };
    const Case cases[] = {
        {"mm/dd/yyyy", "31/08/2026", false, ""},   // day first: month 31
        {"mm/dd/yyyy", "02/30/2026", false, ""},
        {"mm/dd/yyyy", "99/99/2026", false, ""},
        {"mm/dd/yyyy", "13/01/2026", false, ""},
        {"mm/dd/yyyy", "00/10/2026", false, ""},
        {"mm/dd/yyyy", "10/00/2026", false, ""},
        {"mm/dd/yyyy", "04/31/2026", false, ""},
        {"mm/dd/yyyy", "02/29/2026", false, ""},   // not a leap year
        {"mm/dd/yyyy", "02/29/1900", false, ""},   // a century that is not one
        {"mm/dd/yyyy", "02/29/2000", true, "2000-02-29"},
        {"mm/dd/yyyy", "02/29/2028", true, "2028-02-29"},
        {"mm/dd/yyyy", "12/31/2026", true, "2026-12-31"},
        {"mm/dd/yyyy", "1/1/2026", true, "2026-01-01"},
        {"YYYY-MM-DD", "2026-09-31", false, ""},
        {"YYYY-MM-DD", "2026-09-30", true, "2026-09-30"},
        {"dd-mmm-yyyy", "30-Feb-2026", false, ""},  // SchoolConfig.xml's update date
        {"dd-mmm-yyyy", "31-Dec-2026", true, "2026-12-31"},
        {"dd-mmm-yyyy hh:nn:ss", "31-Sep-2026 10:00:00", false, ""},
        {"MM/DD/YY", "02/29/27", false, ""},
    };
    for (const Case& c : cases) {
        XDate d(1);
        EXPECT_EQ(d.Parse(c.format, c.text), c.ok) << c.format << " " << c.text;
        EXPECT_EQ(Iso(d), c.expected) << c.format << " " << c.text;
        EXPECT_EQ(Iso(XDate(c.format, c.text)), c.expected) << c.format << " " << c.text;
    }
    // The date and time of SchoolConfig.xml: the time is kept, the date is not.
    XDateTime dateTime;
    // Parse still returns true here because the time half matched, so a caller must check
    // date.IsNull() on its own.
    EXPECT_TRUE(dateTime.Parse("dd-mmm-yyyy hh:nn:ss", "31-Sep-2026 10:00:00"));
    EXPECT_TRUE(dateTime.date.IsNull());
}

// The day arithmetic raises for a result outside 1600-01-01 to 9999-12-31 and
// leaves the date as it was; it never wraps round the day number.
TEST(XDate, ArithmeticOutsideTheCalendarRaises) {
    // A null expected value marks a case that must throw XException. 8000 years from 2026 passes
    // 9999, and 12*427 months back from 2026 lands in 1599. The extreme int counts include the
    // lowest int, whose negation does not fit in an int.
    struct Case { const char* start; bool add; int y, m, d; const char* expected; };
    const Case cases[] = {
        {"2026-12-16", false, 0, 0, 2147483647, nullptr},
        {"2026-12-16", false, 0, 0, -2147483647 - 1, nullptr},
        {"2026-12-16", true, 0, 0, 2147483647, nullptr},
        {"2026-12-16", true, 0, 0, 3000000, nullptr},    // past 9999-12-31
        {"1600-01-01", false, 0, 0, 1, nullptr},
        {"9999-12-31", true, 0, 0, 1, nullptr},
        {"2026-12-16", true, 8000, 0, 0, nullptr},
        {"2026-12-16", false, 0, 12 * 427, 0, nullptr},
        {"2026-12-16", true, 2147483647, 2147483647, 0, nullptr},
        {"2026-12-16", false, -2147483647 - 1, 0, 0, nullptr},
        {"9999-12-31", false, 0, 0, 0, "9999-12-31"},
        {"1600-01-02", false, 0, 0, 1, "1600-01-01"},
        {"9999-11-30", true, 0, 1, 0, "9999-12-30"},
        {"1601-01-31", false, 1, 0, 30, "1600-01-01"},
        {"2026-12-16", false, 0, 0, -100000, "2300-10-01"},  // absurd, but a date
    };
    for (const Case& c : cases) {
        XDate d;
        ASSERT_TRUE(d.FromString(c.start));
        const XDate before = d;
        SCOPED_TRACE(std::string(c.start) + (c.add ? " + " : " - ") + std::to_string(c.y) + "/" +
                     std::to_string(c.m) + "/" + std::to_string(c.d));
        // The lambda lets EXPECT_THROW and EXPECT_NO_THROW wrap either direction in one
        // expression.
        auto move = [&] { c.add ? d.Add(c.y, c.m, c.d) : d.Subtract(c.y, c.m, c.d); };
        if (c.expected == nullptr) {
            EXPECT_THROW(move(), XException);
            // Equality with before shows that a throwing call leaves no part of the date moved.
            EXPECT_EQ(d, before);
        } else {
            EXPECT_NO_THROW(move());
            EXPECT_EQ(Iso(d), c.expected);
        }
    }
    // A null date counts as 1600-01-01, which has no day before it.
    XDate null;
    EXPECT_THROW(null.Subtract(0, 0, 1), XException);
    // The date and time move together or not at all.
    XDateTime dt;
    ASSERT_TRUE(dt.FromString("9999-12-31 23:00:00.000"));
    // Two hours past 23:00 on 9999-12-31 would carry into a day beyond the calendar. The call
    // throws, and the time stays 23:00 as well as the date.
    EXPECT_THROW(dt.Add(0, 0, 0, 2, 0, 0, 0), XException);
    EXPECT_EQ(std::string(dt.Format("YYYY-MM-DD HH:NN").CStr()), "9999-12-31 23:00");
    // Taking away about 2.1 billion days falls far before 1600, so the call throws, and the -48
    // hours are not applied alone either.
    EXPECT_THROW(dt.Subtract(0, 0, 2147483647, -48, 0, 0, 0), XException);
    EXPECT_EQ(std::string(dt.Format("YYYY-MM-DD HH:NN").CStr()), "9999-12-31 23:00");
}

// SetToday and SetNow read XClock::Now, so under FixedClock they give the fixed reading. Its last
// field, 42, is the millisecond shown as .042.
TEST_F(FixedClock, ClockSeamDrivesTodayAndNow) {
    EXPECT_EQ(Iso(XDate().SetToday()), "2026-12-16");
    XDateTime now;
    now.SetNow();
    EXPECT_EQ(std::string(now.Format("YYYY/MM/DD HH:NN:SS.LLL").CStr()), "2026/12/16 9:05:07.042");
}

// Minutes and seconds always show two digits, and the hour does so only where a letter follows it
// or the pattern ends. Single letters and runs of other lengths pass through, and a null time
// formats as empty text.
TEST(XTime, FormatTokens) {
    struct Case { XTime time; const char* pattern; const char* expected; };
    const Case cases[] = {
        {Hms(13, 5, 0), "HH:NN:SS AA", "1:05:00 PM"},
        {Hms(0, 0, 1), "hh:NN:SS", "0:00:01"},
        {Hms(0, 30, 0), "HH:NN AA", "12:30 AM"},
        {Hms(12, 0, 0), "HH:NN AA", "12:00 PM"},
        {Hms(9, 5, 7, 42), "HH:NN:SS.LLL", "9:05:07.042"},
        {Hms(9, 5, 7), "HHNNSS", "090507"},       // a letter follows: padded
        {Hms(9, 5, 7), "NN HH", "05 09"},         // the pattern ends: padded
        {Hms(21, 5, 7), "HH aa", "21 PM"},        // only an upper-case AA selects 12 hours
        {Hms(9, 5, 7), "H N S LL HHH", "H N S LL HHH"},
        {XTime(), "HH:NN", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(c.time.Format(c.pattern).CStr()), c.expected) << c.pattern;
    }
}

// t starts at 5 ms, so each failure's empty result proves the time was reset to null. 12 AM parses
// to hour 0, while 12 PM stays 12. Text that ends early leaves the remaining fields at zero.
TEST(XTime, ParsePatterns) {
    struct Case { const char* format; const char* text; bool ok; const char* expected; };
    const Case cases[] = {
        {"HH:NN:SS AA", "12:30:00 AM", true, "0:30:00.000"},
        {"HH:NN:SS AA", "12:30:00 PM", true, "12:30:00.000"},
        {"HH:NN:SS AA", "1:30:00 PM", true, "13:30:00.000"},
        {"HH:NN:SS AA", "12:30:00 pm", true, "12:30:00.000"},
        {"HH:NN:SS AA", "12:30:00 XY", false, ""},
        {"HH:NN:SS AA", "12:30:00", true, "12:30:00.000"},  // the text ends before the A run
        {"HH:NN:SS.LLL", "09:05:07.042", true, "9:05:07.042"},
        {"hh:nn:ss", "23:59", true, "23:59:00.000"},
        {"HH:NN", ":30", false, ""},                           // no hour
        {"HH:NN", "", false, ""},
    };
    for (const Case& c : cases) {
        XTime t(5);
        EXPECT_EQ(t.Parse(c.format, c.text), c.ok) << c.text;
        EXPECT_EQ(Clock(t), c.expected) << c.text;
    }
}

// Subtraction gives the forward distance round the clock, so 1:00 minus 23:00 is 2 hours rather
// than -22. A null time counts as midnight, so null minus 23:00 is 1 hour.
TEST(XTime, DifferenceWrapsAroundMidnight) {
    EXPECT_EQ((Hms(1, 0, 0) - Hms(23, 0, 0)).Milliseconds(), 2u * 3600000);
    EXPECT_EQ((Hms(23, 0, 0) - Hms(1, 0, 0)).Milliseconds(), 22u * 3600000);
    EXPECT_EQ((Hms(1, 0, 0) - XTime()).Milliseconds(), 3600000u);
    EXPECT_EQ((XTime() - Hms(23, 0, 0)).Milliseconds(), 3600000u);
}

// Whole OLE days map to the date, with 41548 as 2013-10-01, and the fraction gives the time of
// day. -1.25 lands on 1899-12-29 at 6:00, so below zero the fraction's size still gives the time.
TEST(XDateTime, OleDatesRoundToTheMillisecond) {
    struct Case { double ole; const char* expected; };
    const Case cases[] = {
        {41548.5, "2013/10/01 12:00:00.000"},
        {41548.0, "2013/10/01 0:00:00.000"},
        {41548.0 + 615.0 / 1440, "2013/10/01 10:15:00.000"},  // truncating would give 10:14:59.999
        {41548.0 + 59.0 / 1440, "2013/10/01 0:59:00.000"},
        {41548.99999999999, "2013/10/02 0:00:00.000"},     // rounds up to the next midnight
        {-1.25, "1899/12/29 6:00:00.000"},
    };
    for (const Case& c : cases) {
        XDateTime dt;
        dt.FromOleDate(c.ole);
        EXPECT_EQ(std::string(dt.Format("YYYY/MM/DD hh:NN:SS.LLL").CStr()), c.expected) << c.ole;
    }
    // Half of all whole-minute times used to lose a millisecond.
    for (int minute = 0; minute < 1440; ++minute) {
        // minute/1440.0 is rarely exact in binary, so only rounding to the nearest millisecond
        // maps every minute to exactly minute*60000.
        XTime t;
        t.FromOleDate(41548.0 + minute / 1440.0);
        ASSERT_EQ(t.Milliseconds(), static_cast<uint32_t>(minute) * 60000) << minute;
    }
    EXPECT_EQ(Iso(XDate().FromOleDate(41548.5)), "2013-10-01");
    EXPECT_EQ(Clock(XTime().FromOleDate(41548.5)), "12:00:00.000");
    // Exactly 0.0 gives a null value for all three types.
    EXPECT_TRUE(XDate().FromOleDate(0.0).IsNull());
    EXPECT_TRUE(XTime().FromOleDate(0.0).IsNull());
    EXPECT_TRUE(XDateTime().FromOleDate(0.0).IsNull());
}

// Hours beyond a day carry into the date. For example, 2013-12-31 23:30 plus 1 day and 49 hours is
// 3 days and 1 hour later, which gives 2014-01-04 0:30.
TEST(XDateTime, AddAndSubtractCarryWholeDays) {
    struct Case { const char* start; bool add; int days, hours, minutes; const char* expected; };
    const Case cases[] = {
        {"2013-10-01 12:00:00.000", true, 0, 12, 0, "2013-10-02 0:00:00.000"},
        {"2013-10-01 01:00:00.000", false, 0, 2, 0, "2013-09-30 23:00:00.000"},
        {"2013-12-31 23:30:00.000", true, 1, 49, 0, "2014-01-04 0:30:00.000"},
        {"2013-03-01 00:00:00.000", false, 0, 0, 1, "2013-02-28 23:59:00.000"},
        {"2013-10-01 06:00:00.000", false, 1, 48, 0, "2013-09-28 6:00:00.000"},
    };
    for (const Case& c : cases) {
        XDateTime dt;
        ASSERT_TRUE(dt.FromString(c.start));
        if (c.add) {
            dt.Add(0, 0, c.days, c.hours, c.minutes, 0, 0);
        } else {
            dt.Subtract(0, 0, c.days, c.hours, c.minutes, 0, 0);
        }
        EXPECT_EQ(std::string(dt.Format("YYYY-MM-DD HH:NN:SS.LLL").CStr()), c.expected) << c.start;
    }
    XDateTime midnight(XDate().SetYMD(2013, 10, 1));  // a null time counts as midnight
    midnight.Subtract(0, 0, 1, 0, 0, 0, 0);
    EXPECT_EQ(std::string(midnight.Format("dd-mmm-yyyy hh:nn:ss").CStr()), "30-Sep-2013 0:00:00");
}

TEST(XDateTime, FormatParseAndOrder) {
    XDateTime dt(Ymd(2013, 10, 1), Hms(9, 5, 7));
    EXPECT_EQ(std::string(dt.Format("YYYYMMDDHHNNSS").CStr()), "20131001090507");
    EXPECT_EQ(std::string(dt.Format("MMMM D, YYYY HH:NN").CStr()), "October 1, 2013 9:05");
    // A date-time formats only when both halves are set, so a date with a null time, or a time
    // with a null date, gives empty text.
    EXPECT_EQ(std::string(XDateTime(Ymd(2013, 10, 1)).Format("YYYY").CStr()), "");
    EXPECT_EQ(std::string(XDateTime(XDate(), Hms(1, 0, 0)).Format("HH").CStr()), "");

    XDateTime full;
    EXPECT_TRUE(full.FromString("2013-10-01 09:05:07.042"));
    EXPECT_EQ(std::string(full.Format("YYYY-MM-DD HH:NN:SS.LLL").CStr()), "2013-10-01 9:05:07.042");
    XDateTime dateOnly;
    // FromString needs the time part. Given only a date, it returns false but keeps the date it
    // read and leaves the time null.
    EXPECT_FALSE(dateOnly.FromString("2013-10-01"));
    EXPECT_EQ(Iso(dateOnly.date), "2013-10-01");
    EXPECT_TRUE(dateOnly.time.IsNull());

    XDateTime parsed;
    EXPECT_TRUE(parsed.Parse("dd-mmm-yyyy hh:nn:ss", "30-Sep-2013 23:59:01"));
    EXPECT_EQ(std::string(parsed.Format("YYYY-MM-DD HH:NN:SS").CStr()), "2013-09-30 23:59:01");
    EXPECT_TRUE(parsed.Parse("MMM DD YYYY HH:NN:SS", "Dec 16 2026 10:00:00"));
    EXPECT_EQ(std::string(parsed.Format("MMM DD, YYYY").CStr()), "Dec 16, 2026");
    // A failed Parse nulls the whole value, so the date from the previous Parse does not survive.
    EXPECT_FALSE(parsed.Parse("dd-mmm-yyyy", "garbage"));
    EXPECT_TRUE(parsed.IsNull());

    XDateTime null;
    XDateTime dateOnlyValue(Ymd(2013, 10, 1));
    // Nulls order first. A null date-time is below any set one, and a value whose time is null is
    // below one with the same date and a time.
    EXPECT_TRUE(dt > null);
    EXPECT_FALSE(null > dt);
    EXPECT_FALSE(null > null);
    EXPECT_TRUE(dt > dateOnlyValue);  // same date, null time first
    EXPECT_TRUE(XDateTime(Ymd(2013, 10, 2), Hms(0, 0, 0)) > dt);
}
