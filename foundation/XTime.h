// XTime: a time of day as milliseconds since midnight, 0 to 86,399,999. All
// 32 bits set is the null time.
//
// Formatted and parsed by token patterns such as "HH:NN:SS.LLL" or
// "hh:nn:ss AA" (tokens are case-insensitive). A plain value; parsing never
// throws. One thread; no locks.
#pragma once

#include <cstdint>

#include "XString.h"

class XTime {
public:
    static const uint32_t kNull = 0xFFFFFFFFu;
    static const uint32_t kDay = 86400000u;  // milliseconds in a day

    XTime() : ms_(kNull) {}  // null
    explicit XTime(uint32_t milliseconds) : ms_(milliseconds) {}

    uint32_t Milliseconds() const { return ms_; }
    bool IsNull() const { return ms_ == kNull; }
    bool operator==(const XTime& other) const { return ms_ == other.ms_; }
    bool operator!=(const XTime& other) const { return ms_ != other.ms_; }

    // Pattern runs (upper or lower case alike): HH (hour; the 12-hour form
    // when the pattern holds the upper-case pair AA; padded to two digits
    // only when a letter follows the run or the pattern ends there), NN, SS,
    // LLL (minutes, seconds, milliseconds), AA ("AM"/"PM"); runs of these
    // letters of any other length, and every other byte, are copied. A null
    // time gives the empty text.
    XString Format(const char* pattern) const;
    XString Format(const XString& pattern) const { return Format(pattern.CStr()); }
    // Walks format and text together: runs of H, N, S and L take digits, a
    // run of A takes the AM/PM letters, any other format byte skips one text
    // byte. True when an hour was read (and, after an A run, AM or PM).
    bool Parse(const char* format, const char* text);
    // (own - other) modulo one day; a null other leaves the value; a null
    // own value counts as 0.
    XTime operator-(const XTime& other) const;
    // Exactly 0.0 gives null; otherwise the day fraction, to the nearest
    // millisecond (a fraction that rounds to a whole day gives midnight).
    // Returns the time.
    XTime& FromOleDate(const double& value);

    // The day fraction of an OLE date in milliseconds, rounded: 0 to kDay
    // inclusive (kDay when it rounds up to the next midnight). For negative
    // dates the fraction counts from the start of the day, as OLE does.
    static uint32_t OleMilliseconds(double value);

private:
    uint32_t ms_;  // milliseconds since midnight, or kNull
};
