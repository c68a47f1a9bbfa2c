#include "XDateTime.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "XClock.h"

namespace {

// A day count for XDate: beyond the range of int it leaves every calendar, so
// the largest int stands in for it and XDate raises.
int Days(int64_t days) {
    return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, days)));
}

int64_t Span(int hours, int minutes, int seconds, int milliseconds) {
    return ((int64_t(hours) * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
}

}  // namespace

XDateTime& XDateTime::SetNow() {
    XClock::Reading now = XClock::Now();
    date.SetYMD(now.year, now.month, now.day);
    time = XTime(static_cast<uint32_t>(((now.hour * 60 + now.minute) * 60 + now.second) * 1000 + now.millisecond));
    return *this;
}

XDateTime& XDateTime::Add(int years, int months, int days, int hours, int minutes, int seconds,
                          int milliseconds) {
    int64_t t = (time.IsNull() ? 0 : int64_t(time.Milliseconds())) + Span(hours, minutes, seconds, milliseconds);
    int64_t carry = t / XTime::kDay;
    t %= XTime::kDay;
    if (t < 0) {  // a negative span borrows instead
        t += XTime::kDay;
        --carry;
    }
    XDate moved = date;
    moved.Add(years, months, Days(days + carry));  // may throw: nothing has changed yet
    date = moved;
    time = XTime(static_cast<uint32_t>(t));
    return *this;
}

XDateTime& XDateTime::Subtract(int years, int months, int days, int hours, int minutes, int seconds,
                               int milliseconds) {
    int64_t t = (time.IsNull() ? 0 : int64_t(time.Milliseconds())) - Span(hours, minutes, seconds, milliseconds);
    int64_t borrow = 0;
    if (t < 0) {
        borrow = (-t + XTime::kDay - 1) / XTime::kDay;
        t += borrow * XTime::kDay;
    } else if (t >= XTime::kDay) {  // a negative span carries instead
        borrow = -(t / XTime::kDay);
        t %= XTime::kDay;
    }
    XDate moved = date;
    moved.Subtract(years, months, Days(days + borrow));
    date = moved;
    time = XTime(static_cast<uint32_t>(t));
    return *this;
}

bool XDateTime::operator>(const XDateTime& other) const {
    if (date != other.date) {
        return date > other.date;
    }
    if (time.IsNull() || other.time.IsNull()) {
        return !time.IsNull() && other.time.IsNull();
    }
    return time.Milliseconds() > other.time.Milliseconds();
}

XString XDateTime::Format(const XString& pattern) const {
    if (date.IsNull() || time.IsNull()) {
        return XString();
    }
    return time.Format(date.Format(pattern));
}

bool XDateTime::Parse(const char* format, const char* text) {
    bool haveDate = XDate::DoParse(format, text, date);
    bool haveTime = time.Parse(format, text);
    return haveDate || haveTime;
}

XDateTime& XDateTime::FromOleDate(const double& value) {
    date.FromOleDate(value);
    time.FromOleDate(value);
    if (value != 0.0 && XTime::OleMilliseconds(value) == XTime::kDay) {
        // Rounded up to the next midnight. The fraction counts forward from
        // the start of the day also before 1899-12-30, so this is the next day.
        date = XDate(date.DayNumber() + 1);
    }
    return *this;
}

bool XDateTime::FromString(const char* text) {
    date.FromString(text);
    if (!text || strlen(text) <= 11) {
        time = XTime();
        return false;
    }
    return time.Parse("HH:NN:SS.LLL", text + 11);
}
