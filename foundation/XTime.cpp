/*
 * Converts a time of day in milliseconds to and from pattern text, subtracts times modulo one day
 * and takes the day fraction of OLE dates. Format splits the value into hour, minute, second and
 * millisecond, then walks the pattern one run of equal letters at a time. Parse walks format and
 * text together, using ReadDigits for the digit runs, then folds AM/PM into the hour and packs the
 * fields again. kNull is what a failed parse leaves, and a null time formats to empty text.
 */
#include "XTime.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "XChar.h"

namespace {

using XChar::IsDigit;
using XChar::IsLetter;
using XChar::Upper;


// Zero-pads to at least width digits, and a wider value is written in full: width 2 gives "07" for
// 7 and "123" for 123.
void AppendNumber(XString& out, uint32_t value, int width) {
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%0*u", width, value);
    out += buffer;
}

// Reads a run of `letter` in the format from *i, taking one text digit per
// format letter; -1 when no digit was taken. Values stop growing after nine
// digits (the extra digits are still consumed).
int ReadDigits(const char* format, size_t* i, const char* text, size_t* j, char letter) {
    int value = -1;
    int digits = 0;
    // The format advances one letter per pass whether or not a digit was there, so "HH" against
    // "9:" takes one digit and leaves the text at ':'.
    while (Upper(format[*i]) == letter) {
        if (IsDigit(text[*j])) {
            if (digits++ < 9) {
                value = (value < 0 ? 0 : value * 10) + (text[*j] - '0');
            }
            ++*j;
        }
        ++*i;
    }
    return value;
}

}  // namespace

XString XTime::Format(const char* pattern) const {
    XString out;
    if (ms_ == kNull || !pattern) {
        return out;
    }
    // The hour is not reduced modulo 24, so a value past one day shows hours above 23.
    uint32_t hour = ms_ / 3600000;
    uint32_t minute = ms_ / 60000 % 60;
    uint32_t second = ms_ / 1000 % 60;
    uint32_t millisecond = ms_ % 1000;
    uint32_t shownHour = hour;
    // Only the upper-case pair switches to the 12-hour form, because strstr is case-sensitive:
    // hour 0 shows 12 and hour 13 shows 1.
    if (strstr(pattern, "AA")) {
        shownHour = hour % 12 == 0 ? 12 : hour % 12;
    }
    for (const char* p = pattern; *p;) {
        char letter = Upper(*p);
        size_t run = 1;
        // A byte that is not a letter is always a run of one and is copied as it is.
        if (IsLetter(*p)) {
            while (Upper(p[run]) == letter) {
                ++run;
            }
        }
        if (letter == 'H' && run == 2) {
            // "HH:NN" shows 9:05, but "HHNN" needs 0905 to stay readable.
            bool pad = p[2] == 0 || IsLetter(p[2]);
            AppendNumber(out, shownHour, pad ? 2 : 1);
        } else if (letter == 'N' && run == 2) {
            AppendNumber(out, minute, 2);
        } else if (letter == 'S' && run == 2) {
            AppendNumber(out, second, 2);
        } else if (letter == 'L' && run == 3) {
            AppendNumber(out, millisecond, 3);
        } else if (letter == 'A' && run == 2) {
            out += hour < 12 ? "AM" : "PM";
        } else {
            // A run of any other length, such as "H" or "HHH", is copied as literal text and is
            // not read as a number.
            XString copy;
            copy.Assign(p, static_cast<uint32_t>(run));
            out += copy;
        }
        p += run;
    }
    return out;
}

bool XTime::Parse(const char* format, const char* text) {
    // Cleared first, so that every false return leaves the time null.
    ms_ = kNull;
    if (!format || !text || !*text) {
        return false;
    }
    int hour = -1, minute = -1, second = -1, millisecond = -1;
    bool sawA = false, haveAmPm = false, isPm = false;
    size_t i = 0, j = 0;
    // The loop stops when either string ends; format tokens after that point leave their fields at
    // -1.
    while (format[i] && text[j]) {
        switch (Upper(format[i])) {
        case 'H': {
            // Only a run that took a digit replaces the hour. A later empty N, S or L run does set
            // its field back to -1, which counts as 0.
            int v = ReadDigits(format, &i, text, &j, 'H');
            if (v >= 0) {
                hour = v;
            }
            break;
        }
        case 'N':
            minute = ReadDigits(format, &i, text, &j, 'N');
            break;
        case 'S':
            second = ReadDigits(format, &i, text, &j, 'S');
            break;
        case 'L':
            millisecond = ReadDigits(format, &i, text, &j, 'L');
            break;
        case 'A': {
            sawA = true;
            char collected[2] = {0, 0};
            int count = 0;
            // Each format letter may take one text letter, and only A, P or M advance the text.
            // The first letter taken decides the half of the day, with P meaning the afternoon.
            while (Upper(format[i]) == 'A') {
                char c = Upper(text[j]);
                if (c == 'A' || c == 'P' || c == 'M') {
                    if (count < 2) {
                        collected[count] = c;
                    }
                    ++count;
                    ++j;
                }
                ++i;
            }
            if (count == 2) {
                haveAmPm = true;
                isPm = collected[0] == 'P';
            }
            break;
        }
        default:
            // Any other format byte skips exactly one text byte, whatever that byte is.
            ++i;
            ++j;
            break;
        }
    }
    if (sawA && haveAmPm && hour >= 0) {
        // 12 AM becomes hour 0 and 1 PM becomes 13, while 12 PM and any hour of 12 or more read
        // with PM stay as they are.
        if (isPm && hour < 12) {
            hour += 12;
        } else if (!isPm && hour == 12) {
            hour = 0;
        }
    }
    if (hour < 0 || (sawA && !haveAmPm)) {
        return false;
    }
    // Missing fields count as 0: "HH:NN" on "7:30" gives (7*60+30)*60*1000 = 27,000,000. The sum
    // is taken in 64 bits so that nine-digit fields cannot wrap.
    uint64_t value = ((uint64_t(hour) * 60 + uint64_t(minute < 0 ? 0 : minute)) * 60 +
                      uint64_t(second < 0 ? 0 : second)) * 1000 +
                     uint64_t(millisecond < 0 ? 0 : millisecond);
    // Absurd digit runs cannot reach the null value.
    ms_ = value < kNull ? static_cast<uint32_t>(value) : kNull - 1;
    return true;
}

XTime XTime::operator-(const XTime& other) const {
    if (other.ms_ == kNull) {
        return *this;
    }
    uint32_t own = ms_ == kNull ? 0 : ms_;
    // other is reduced modulo a day and the sum is taken in 64 bits: own 1,000 minus other 2,000
    // gives (1,000 + 86,400,000 - 2,000) % 86,400,000 = 86,399,000.
    return XTime(static_cast<uint32_t>((uint64_t(own) + kDay - other.ms_ % kDay) % kDay));
}

uint32_t XTime::OleMilliseconds(double value) {
    // fabs keeps negative dates counting forward from midnight: -1.25 gives a fraction of 0.25,
    // which is 21,600,000 ms.
    double fraction = std::fabs(value - std::trunc(value));
    return static_cast<uint32_t>(std::llround(fraction * kDay));
}

XTime& XTime::FromOleDate(const double& value) {
    if (value == 0.0) {
        ms_ = kNull;
    } else {
        // The modulo turns a fraction that rounds up to a full kDay into midnight, 0.
        ms_ = OleMilliseconds(value) % kDay;
    }
    return *this;
}
