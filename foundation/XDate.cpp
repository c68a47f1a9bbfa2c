#include "XDate.h"

#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "XClock.h"
#include "XChar.h"
#include "XCodePage.h"
#include "XException.h"

namespace {

using XChar::IsDigit;
using XChar::IsLetter;
using XChar::Upper;

// The two-digit-year window and the locale's names: written once before main
// runs, then only read.
int yearCentury = 1900;
int yearPivot = 46;
char monthNames[12][20];
char dayNames[7][20];  // Monday first


void AppendNumber(XString& out, int value, int width) {
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%0*d", width, value);
    out += buffer;
}

void AppendPrefix(XString& out, const char* name, size_t count) {
    XString part;
    part.Assign(name, static_cast<uint32_t>(strnlen(name, count)));
    out += part;
}

// The value of up to `count` bytes of token from p, when all are digits.
bool Digits(const std::string& token, size_t p, size_t count, bool exact, int* value) {
    std::string part = token.substr(p, count);
    if (part.empty() || (exact && part.size() != count)) {
        return false;
    }
    int v = 0;
    for (char c : part) {
        if (!IsDigit(c)) {
            return false;
        }
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

// True when text starts with prefix, ASCII letters compared without case.
bool IsPrefixNoCase(const std::string& prefix, const char* text) {
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (text[i] == 0 || Upper(text[i]) != Upper(prefix[i])) {
            return false;
        }
    }
    return true;
}

struct StartUp {
    StartUp() {
        XDate::InitYearWindow();
        XDate::InitNames();
    }
} startUp;

}  // namespace

XDate::XDate(const char* format, const char* text) : day_(kNull) { DoParse(format, text, *this); }

XDate& XDate::SetToday() {
    XClock::Reading now = XClock::Now();
    return SetYMD(now.year, now.month, now.day);
}

bool XDate::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int XDate::DaysInMonth(int month, int year) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    while (month < 1) {
        month += 12;
        --year;
    }
    while (month > 12) {
        month -= 12;
        ++year;
    }
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

XDate& XDate::SetYMD(int year, int month, int day) {
    if (year < 1600 || month < 1 || day < 1) {
        day_ = kNull;
        return *this;
    }
    int64_t y = year;
    int64_t m = month;
    y += (m - 1) / 12;
    m = (m - 1) % 12 + 1;
    int64_t n;
    if (y == 1600 && m <= 2) {
        n = m == 1 ? day - 1 : day + 30;
    } else {
        // Count the year from March, so the leap day ends it.
        if (m <= 2) {
            m += 9;
            y -= 1;
        } else {
            m -= 3;
        }
        y -= 1600;
        n = ((y / 100) * 146097) / 4 + (m * 153 + 2) / 5 + day + ((y % 100) * 1461) / 4 + 59;
    }
    day_ = n < int64_t(kNull) ? static_cast<uint32_t>(n) : kNull;
    return *this;
}

void XDate::GetYMD(int* year, int* month, int* day) const {
    if (day_ < 60) {  // January and February 1600
        *year = 1600;
        *month = day_ < 31 ? 1 : 2;
        *day = static_cast<int>(day_ < 31 ? day_ + 1 : day_ - 30);
        return;
    }
    int64_t n = int64_t(day_) - 60;  // days since 1600-03-01
    int64_t eras = n / 146097;
    n %= 146097;
    int64_t centuries = n / 36524;
    if (centuries > 3) {
        centuries = 3;
    }
    n -= centuries * 36524;
    int64_t quads = n / 1461;
    n %= 1461;
    int64_t years = n / 365;
    if (years > 3) {
        years = 3;
    }
    n -= years * 365;
    int64_t m = (5 * n + 2) / 153;  // 0 = March
    int64_t y = 1600 + eras * 400 + centuries * 100 + quads * 4 + years;
    *day = static_cast<int>(n - (153 * m + 2) / 5 + 1);
    *month = static_cast<int>(m < 10 ? m + 3 : m - 9);
    *year = static_cast<int>(m < 10 ? y : y + 1);
}

XDate& XDate::Add(int years, int months, int days) { return Move(years, months, days); }

XDate& XDate::Subtract(int years, int months, int days) {
    return Move(-int64_t(years), -int64_t(months), -int64_t(days));
}

XDate& XDate::Move(int64_t years, int64_t months, int64_t days) {
    const int64_t from = day_ == kNull ? 0 : int64_t(day_);
    int64_t target;
    if (years == 0 && months == 0) {
        target = from + days;
    } else {
        int y, m, d;
        XDate(static_cast<uint32_t>(from)).GetYMD(&y, &m, &d);
        // Whole years carried either way; then the days count on from the
        // first of the month, so a day past the end of its month runs into
        // the next (2013-01-31 plus one month is 2013-03-03) and a day count
        // below 1 borrows whole months.
        int64_t month = int64_t(m) - 1 + months;  // 0 = January
        const int64_t carry = month >= 0 ? month / 12 : -((11 - month) / 12);
        const int64_t year = int64_t(y) + years + carry;
        month -= carry * 12;
        if (year < 1600 || year > 9999) {
            target = -1;
        } else {
            XDate first;
            first.SetYMD(static_cast<int>(year), static_cast<int>(month) + 1, 1);
            target = int64_t(first.day_) + d - 1 + days;
        }
    }
    // Never wrapped round the 32 bits of the day number, nor run into the null
    // date: a date moved out of the calendar is an error of whoever moved it.
    if (target < 0 || target > kLastDay) {
        XThrow(ERANGE,
               "The date %s moved by %lld years, %lld months and %lld days falls outside 1600-01-01 to "
               "9999-12-31.",
               XDate(static_cast<uint32_t>(from)).ToString().CStr(), static_cast<long long>(years),
               static_cast<long long>(months), static_cast<long long>(days));
    }
    day_ = static_cast<uint32_t>(target);
    return *this;
}

XString XDate::Format(const char* pattern) const {
    XString out;
    Format(pattern, out);
    return out;
}

void XDate::Format(const char* pattern, XString& result) const {
    // Built aside: the pattern may be the result's own text.
    XString out;
    if (day_ != kNull && pattern) {
        FormatInto(pattern, out);
    }
    result = out;
}

void XDate::FormatInto(const char* pattern, XString& out) const {
    int year, month, day;
    GetYMD(&year, &month, &day);
    const char* dayName = dayNames[DayOfWeek()];
    const char* monthName = monthNames[month - 1];
    for (const char* p = pattern; *p;) {
        char letter = Upper(*p);
        size_t run = 1;
        while (Upper(p[run]) == letter && IsLetter(p[run])) {
            ++run;
        }
        if (!IsLetter(*p)) {
            run = 1;
        }
        switch (letter) {
        case 'D':
            if (run <= 2) {
                AppendNumber(out, day, static_cast<int>(run));
            } else {
                AppendPrefix(out, dayName, run == 3 ? 3 : sizeof dayNames[0]);
            }
            break;
        case 'M':
            if (run <= 2) {
                AppendNumber(out, month, static_cast<int>(run));
            } else {
                AppendPrefix(out, monthName, run == 3 ? 3 : sizeof monthNames[0]);
            }
            break;
        case 'W':
            AppendPrefix(out, dayName, run <= 3 ? run : sizeof dayNames[0]);
            break;
        case 'Y':
            if (run == 1) {
                AppendNumber(out, year % 10, 1);
            } else if (run == 2) {
                AppendNumber(out, year % 100, 2);
            } else if (run == 4) {
                AppendNumber(out, year, 1);
            } else {
                AppendPrefix(out, p, run);
            }
            break;
        default:
            AppendPrefix(out, p, run);
            break;
        }
        p += run;
    }
}

XDate& XDate::FromOleDate(const double& value) {
    if (value == 0.0) {
        day_ = kNull;
    } else {
        day_ = static_cast<uint32_t>(static_cast<int64_t>(std::trunc(value)) + 109571);
    }
    return *this;
}

bool XDate::DoParse(const char* format, const char* text, XDate& out) {
    out.day_ = kNull;
    if (!format || !text) {
        return false;
    }
    int year = -1, month = -1, day = -1;
    const char* f = format;
    const char* t = text;
    for (;;) {
        while (*f && !IsLetter(*f) && !IsDigit(*f)) {
            ++f;
        }
        while (*t && !IsLetter(*t) && !IsDigit(*t)) {
            ++t;
        }
        if (!*f || !*t) {
            break;
        }
        // Format token: a run of M after "MMM", else letters up to a
        // non-letter or the next "MMM" (so "YYYYMMMDD" splits). A digit in
        // the format is a token of its own digits, which holds no key.
        std::string ftoken;
        if (strncmp(f, "MMM", 3) == 0) {
            while (*f == 'M' || *f == 'm') {
                ftoken += *f++;
            }
        } else if (IsLetter(*f)) {
            while (IsLetter(*f) && (ftoken.empty() || strncmp(f, "MMM", 3) != 0)) {
                ftoken += *f++;
            }
        } else {
            while (IsDigit(*f)) {
                ftoken += *f++;
            }
        }
        for (char& c : ftoken) {
            c = Upper(c);
        }
        // Text token: a run of letters or a run of digits.
        std::string ttoken;
        bool letters = IsLetter(*t);
        while (*t && (letters ? IsLetter(*t) : IsDigit(*t))) {
            ttoken += *t++;
        }

        int v;
        size_t p;
        if ((p = ftoken.find("YYYY")) != std::string::npos) {
            if (p < ttoken.size() && Digits(ttoken, p, 4, true, &v)) {
                year = v;
            }
        } else if ((p = ftoken.find("YY")) != std::string::npos) {
            if (p < ttoken.size() && Digits(ttoken, p, 2, false, &v)) {
                year = v <= yearPivot ? v + yearCentury + 100 : v + yearCentury;
            }
        }
        if ((p = ftoken.find("MMM")) != std::string::npos) {
            if (p < ttoken.size()) {
                std::string name = ttoken.substr(p, 3);
                // A name that is no month's leaves the text unparsable (once
                // every such name read as December).
                month = 0;
                for (int i = 0; i < 12; ++i) {
                    if (IsPrefixNoCase(name, monthNames[i])) {
                        month = i + 1;
                        break;
                    }
                }
            }
        } else if ((p = ftoken.find("MM")) != std::string::npos) {
            if (p < ttoken.size() && Digits(ttoken, p, 2, false, &v)) {
                month = v;
            }
        }
        if ((p = ftoken.find("DD")) != std::string::npos) {
            if (p < ttoken.size() && Digits(ttoken, p, 2, false, &v)) {
                day = v;
            }
        }
    }
    if (year < 0 || month < 0 || day < 0) {
        return false;
    }
    // A text from outside that names no real day (month 13, 31 September, a
    // 29 February outside a leap year, a day first by mistake) is no date:
    // SetYMD would count it on into another day, and a cut-off or an update
    // date taken from such a text would move without anyone seeing why.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, year)) {
        return false;
    }
    out.SetYMD(year, month, day);
    return true;
}

void XDate::InitYearWindow() {
    int base = XClock::Now().year - 80;
    yearCentury = base / 100 * 100;
    yearPivot = base - yearCentury;
}

void XDate::InitNames() {
    static const nl_item kMonths[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                        MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
    static const nl_item kDays[7] = {DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7, DAY_1};  // Monday first
    // This runs before main, before anyone called setlocale: ask for the
    // locale the environment names, as the user's default locale.
    locale_t locale = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (!locale) {
        locale = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }
    bool utf8 = strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
    auto fill = [&](char* slot, nl_item item) {
        std::string name = nl_langinfo_l(item, locale);
        if (utf8) {
            name = XCodePage::Utf8ToWin(name);
        }
        strncpy(slot, name.c_str(), 19);
        slot[19] = 0;
    };
    for (int i = 0; i < 12; ++i) {
        fill(monthNames[i], kMonths[i]);
    }
    for (int i = 0; i < 7; ++i) {
        fill(dayNames[i], kDays[i]);
    }
    freelocale(locale);
}
