// XVersion: a dotted version number of up to four parts packed into one
// 32-bit word, so versions compare as plain integers: bits 27-31 hold the
// first part, 22-26 the second, 16-21 the third and 0-15 the fourth. 0 means
// no version. A plain value; one thread; no locks.
#pragma once

#include <cstdint>

#include "XString.h"

class XVersion {
public:
    XVersion() : packed_(0) {}
    explicit XVersion(uint32_t packed) : packed_(packed) {}
    XVersion(const char* text) : packed_(Parse(text)) {}

    uint32_t Packed() const { return packed_; }
    bool operator!=(const XVersion& other) const { return packed_ != other.packed_; }

    // The packed word of "a.b.c.d": each part read like atoi (non-digits end
    // it, an empty part is 0), missing parts 0, text after a fourth point
    // ignored. Parts wider than their bits spill or are lost, as the packing
    // is computed in 32 bits.
    static uint32_t Parse(const char* text);
    // The first `parts` fields in decimal joined by "." (0 gives "").
    XString ToString(uint32_t parts) const;

private:
    uint32_t packed_;
};
