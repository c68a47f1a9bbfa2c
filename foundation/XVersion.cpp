/*
 * Packs dotted version text into XVersion's bit layout and unpacks it for display. Parse and
 * ToString share the field positions at bits 27, 22, 16 and 0.
 */
#include "XVersion.h"

#include <cinttypes>
#include <cstdlib>
#include <string>

uint32_t XVersion::Parse(const char* text) {
    uint32_t part[4] = {0, 0, 0, 0};
    if (text) {
        const char* p = text;
        for (int i = 0; i < 4; ++i) {
            part[i] = static_cast<uint32_t>(strtol(p, nullptr, 10));
            while (*p && *p != '.') {
                ++p;
            }
            if (!*p) {
                break;
            }
            ++p;
        }
    }
    return (((part[0] * 32 + part[1] % 32) * 64 + part[2] % 64) << 16) + part[3];
}

XString XVersion::ToString(uint32_t parts) const {
    const uint32_t field[4] = {packed_ >> 27, (packed_ >> 22) % 32, (packed_ >> 16) % 64, packed_ % 65536};
    std::string pattern;
    for (uint32_t i = 0; i < parts && i < 4; ++i) {
        pattern += i == 0 ? "%" PRIu32 : "." "%" PRIu32;
    }
    XString result;
    if (parts == 0) {
        return result;
    }
    // The pattern names only the first parts fields, so the extra arguments are passed but never
    // read.
    result.Format(50, pattern.c_str(), field[0], field[1], field[2], field[3]);
    return result;
}
