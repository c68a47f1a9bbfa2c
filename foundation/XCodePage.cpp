/*
 * Converts between Windows-1252 bytes and UTF-16 units or UTF-8 text. Each byte maps to one UTF-16
 * unit, through kHigh for 0x80 to 0x9F and unchanged otherwise, and FromUtf16 reverses this by a
 * range check and a search of kHigh. The UTF-8 functions reuse that unit mapping: WinToUtf8
 * encodes each unit with AppendUtf8, and Utf8ToWin decodes each sequence to a code point before
 * mapping it back, writing '?' for what it cannot decode or map.
 */
#include "XCodePage.h"

namespace {

// 0x80..0x9F: the only range where Windows-1252 differs from Latin-1.
const char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// UTF-8 encoding of one code point in one to four bytes, chosen by its size; WinToUtf8 passes only
// char16_t values, so at most three bytes are written.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

namespace XCodePage {

char16_t ToUtf16(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) {
        return kHigh[byte - 0x80];
    }
    return byte;
}

char FromUtf16(char16_t unit, bool* mapped) {
    if (mapped) {
        *mapped = true;
    }
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
        return static_cast<char>(unit);
    }
    // A search of the 32 entries; the five C1 values stored in the table map back to themselves.
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == unit) {
            return static_cast<char>(0x80 + i);
        }
    }
    if (mapped) {
        *mapped = false;
    }
    return '?';
}

std::u16string WinToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        out += ToUtf16(c);
    }
    return out;
}

std::string Utf16ToWin(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t u = text[i];
        // A surrogate pair is one character outside the code page: one '?'.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i;
            out += '?';
            continue;
        }
        out += FromUtf16(u);
    }
    return out;
}

std::string WinToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        AppendUtf8(out, ToUtf16(c));
    }
    return out;
}

std::string Utf8ToWin(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t cp;
        size_t extra;
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out += '?';
            ++i;
            continue;
        }
        // Fewer bytes remain than the lead byte asks for: one '?' stands for the rest of the text.
        if (i + extra >= n) {  // truncated sequence at the end
            out += '?';
            break;
        }
        bool ok = true;
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Only the lead byte is consumed, so the byte that broke the sequence is read again as a
        // start of its own.
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        i += extra + 1;
        out += cp > 0xFFFF ? '?' : FromUtf16(static_cast<char16_t>(cp));
    }
    return out;
}

}  // namespace XCodePage
