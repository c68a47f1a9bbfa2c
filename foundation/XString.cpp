/*
 * A NUL-terminated byte string that owns one heap buffer. Whole-text changes go through SetText
 * (new buffer, then swap) and size changes through Resize (realloc in place); both keep
 * data_[length_] at zero. The in-place editors rewrite length_ and the NUL themselves. Case and
 * character tests go through XChar and cover ASCII only. UTF-16 conversion maps each byte or unit
 * through XCodePage, and uses Qt only to compose a base character with the combining marks that
 * follow it.
 */
#include "XString.h"

#include <QString>
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "XChar.h"
#include "XCodePage.h"
#include "XException.h"

namespace {

using XChar::IsDigit;
using XChar::IsSpace;
using XChar::Lower;
using XChar::Upper;

// Every constructor and SetText allocate here; it throws rather than return null, so no caller
// checks the result.
char* NewBuffer(size_t bytes) {
    char* data = static_cast<char*>(malloc(bytes));
    if (!data) {
        throw XException("Failed to allocate memory.", 0);
    }
    return data;
}


// Signed-byte comparison up to the first NUL of either text.
int CompareBytes(const char* a, const char* b, bool noCase) {
    // Bytes are compared as signed values after optional upper-casing, so byte 0xE9 (-23) sorts
    // before 'A' (65): "a" against that byte gives 97 - (-23) = 120. The loop ends at the first
    // difference or when both reach the NUL together.
    for (;; ++a, ++b) {
        signed char ca = static_cast<signed char>(noCase ? Upper(*a) : *a);
        signed char cb = static_cast<signed char>(noCase ? Upper(*b) : *b);
        if (ca != cb) {
            return ca - cb;
        }
        if (ca == 0) {
            return 0;
        }
    }
}

// Only the UTF-16 range U+0300 to U+036F counts as a combining mark.
bool IsCombiningMark(char16_t unit) { return unit >= 0x0300 && unit <= 0x036F; }

}  // namespace

// Even the empty string owns a one-byte buffer holding the NUL, so CStr and data_[0] are always
// valid.
XString::XString() : length_(0), data_(NewBuffer(1)) { data_[0] = 0; }

// Copies length_ bytes rather than up to the first NUL, so embedded NUL bytes survive a copy.
XString::XString(const XString& other) : length_(0), data_(NewBuffer(size_t(other.length_) + 1)) {
    memcpy(data_, other.data_, other.length_);
    length_ = other.length_;
    data_[length_] = 0;
}

XString::XString(const char* text) : XString() {
    if (text) {
        SetText(text, static_cast<uint32_t>(strlen(text)));
    }
}

XString::XString(char c) : XString() { SetText(&c, 1); }

XString::XString(int value) : XString() {
    char buffer[16];
    int n = snprintf(buffer, sizeof buffer, "%d", value);
    SetText(buffer, static_cast<uint32_t>(n));
}

XString::XString(int64_t value) : XString() {
    char buffer[24];
    int n = snprintf(buffer, sizeof buffer, "%" PRId64, value);
    SetText(buffer, static_cast<uint32_t>(n));
}

XString::XString(float value, int precision) : XString(static_cast<double>(value), precision) {}

// XFormatFloat returns the full length even when it cuts, so a text longer than 63 characters is
// formatted again into a heap buffer of n + 1 bytes; 1e100 with precision 2 needs over a hundred
// characters.
XString::XString(double value, int precision) : XString() {
    char local[64];
    int n = XFormatFloat(local, sizeof local, value, precision);
    if (n < static_cast<int>(sizeof local)) {
        SetText(local, static_cast<uint32_t>(n));
        return;
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    XFormatFloat(big.data(), static_cast<uint32_t>(big.size()), value, precision);
    SetText(big.data(), static_cast<uint32_t>(n));
}

XString::~XString() {
    free(data_);
    data_ = nullptr;
    length_ = 0;
}

// data may point into the old buffer, which is why the copy into the fresh buffer happens before
// the free.
void XString::SetText(const char* data, uint32_t length) {
    // A fresh buffer first, so a failed allocation leaves the string as it was.
    char* fresh = NewBuffer(size_t(length) + 1);
    memcpy(fresh, data, length);
    fresh[length] = 0;
    free(data_);
    data_ = fresh;
    length_ = length;
}

// realloc keeps the existing bytes, and on failure the old buffer stays owned and unchanged, so
// the throw leaves the string valid. Growing leaves the bytes between the old end and the new NUL
// unset.
void XString::Resize(uint32_t length) {
    char* resized = static_cast<char*>(realloc(data_, size_t(length) + 1));
    if (!resized) {
        throw XException("Failed to reallocate memory.", 0);
    }
    data_ = resized;
    length_ = length;
    data_[length] = 0;
}

XString& XString::operator=(const char* text) {
    if (!text) {
        text = "";
    }
    // Assigning the string's own text, or "" to an empty string, returns without allocating. A
    // pointer elsewhere inside the buffer still copies correctly because SetText allocates before
    // it frees.
    if (text == data_ || (length_ == 0 && *text == 0)) {
        return *this;
    }
    SetText(text, static_cast<uint32_t>(strlen(text)));
    return *this;
}

XString& XString::operator=(const XString& other) {
    // Self-assignment and empty-to-empty return early; otherwise other's text up to its first NUL
    // is copied through the const char* overload.
    if (&other == this || other.data_ == data_ || (length_ == 0 && other.data_[0] == 0)) {
        return *this;
    }
    return *this = other.data_;
}

// Data that starts at the string's own buffer leaves the string unchanged, whatever length says.
void XString::Assign(const char* data, uint32_t length) {
    if (!data) {
        SetText("", 0);
    } else if (data != data_) {
        SetText(data, length);
    }
}

// Unlike Resize, the old bytes are discarded, so callers must write all length bytes.
void XString::Alloc(uint32_t length) {
    char* fresh = NewBuffer(size_t(length) + 1);
    free(data_);
    data_ = fresh;
    length_ = length;
    data_[length] = 0;
}

XString& XString::operator+=(const char* text) {
    if (!text || *text == 0) {
        return *this;
    }
    // The text may lie inside this string's own buffer, which the resize moves.
    std::string copy;
    if (text >= data_ && text <= data_ + length_) {
        copy = text;
        text = copy.c_str();
    }
    uint32_t add = static_cast<uint32_t>(strlen(text));
    uint32_t old = length_;
    Resize(old + add);
    memcpy(data_ + old, text, add);
    return *this;
}

XString& XString::operator+=(const XString& other) { return *this += other.data_; }

XString XString::operator+(const XString& other) const {
    XString result(*this);
    result += other;
    return result;
}

// The work is done on a copy, so this string changes only at the final assignment. Truncate does
// nothing for a position past the end, which is how Insert appends there. Example: "abcd" with
// "XY" at 2 gives "ab" + "XY" + "cd".
void XString::Insert(const XString& text, uint32_t position) {
    XString result(*this);
    result.Truncate(position);
    result += text;
    if (position < length_) {
        result += data_ + position;
    }
    *this = result;
}

XString XString::Quoted() const {
    XString result("\"");
    result += *this;
    result += "\"";
    return result;
}

XString XString::Left(uint32_t count) const {
    XString result;
    // The count is clamped to the length, so Left(10) of "abc" is "abc".
    result.Assign(data_, count < length_ ? count : length_);
    return result;
}

XString XString::Mid(uint32_t position) const {
    XString result;
    if (position < length_) {
        result.Assign(data_ + position, length_ - position);
    }
    return result;
}

uint32_t XString::Find(char c) const {
    const char* found = strchr(data_, c);
    // strchr finds the terminator when c is 0, so that case also gives the length. A c that occurs
    // only after an embedded NUL gives the length too.
    return found && c != 0 ? static_cast<uint32_t>(found - data_) : length_;
}

const char* XString::FindString(const char* text) const {
    return text ? strstr(data_, text) : nullptr;
}

bool XString::operator==(const char* text) const { return strcmp(data_, text ? text : "") == 0; }
bool XString::operator!=(const char* text) const { return !(*this == text); }
bool XString::operator==(const XString& other) const { return *this == other.data_; }
bool XString::operator!=(const XString& other) const { return !(*this == other.data_); }

int XString::Compare(const char* text) const { return CompareBytes(data_, text ? text : "", false); }

int XString::CompareStrings(const XString* a, const XString* b) { return a->Compare(b->data_); }

int XString::CompareNoCase(const char* text) const { return CompareBytes(data_, text ? text : "", true); }

int XStrICmp(const char* a, const char* b) { return CompareBytes(a ? a : "", b ? b : "", true); }

void XString::Truncate(uint32_t length) {
    if (length_ > length) {
        Resize(length);
    }
}

void XString::SetLength(uint32_t length) {
    uint32_t old = length_;
    Resize(length);
    if (length > old) {
        memset(data_ + old, 0, length - old);
    }
}

XString& XString::Trim() {
    uint32_t end = length_;
    // Trailing white space is counted first, then leading white space inside what remains, so an
    // all-space text ends with start == end. Example: "  ab " gives end 4 and start 2; two bytes
    // move to the front, and the length becomes 2.
    while (end > 0 && IsSpace(data_[end - 1])) {
        --end;
    }
    uint32_t start = 0;
    while (start < end && IsSpace(data_[start])) {
        ++start;
    }
    if (start > 0) {
        memmove(data_, data_ + start, end - start);
    }
    if (end - start != length_) {
        Resize(end - start);
    }
    return *this;
}

void XString::TrimRight(const XString& set) {
    uint32_t end = length_;
    // The data_[end - 1] != 0 test is needed because strchr would match a NUL byte against the
    // set's own terminator.
    while (end > 0 && data_[end - 1] != 0 && strchr(set.data_, data_[end - 1])) {
        --end;
    }
    if (end != length_) {
        Resize(end);
    }
}

void XString::RemoveChars(const XString& set) {
    uint32_t out = 0;
    for (uint32_t i = 0; i < length_; ++i) {
        // NUL bytes are always kept, for the same strchr reason. The string is compacted in place,
        // and length_ and the NUL are rewritten without reallocating.
        if (data_[i] == 0 || !strchr(set.data_, data_[i])) {
            data_[out++] = data_[i];
        }
    }
    length_ = out;
    data_[out] = 0;
}

void XString::RemoveRange(int low, int high) {
    uint32_t out = 0;
    for (uint32_t i = 0; i < length_; ++i) {
        // The signed view matters here: RemoveRange(-128, -1) removes every byte from 0x80 to
        // 0xFF, and RemoveRange(0, 31) removes the ASCII controls.
        int value = static_cast<signed char>(data_[i]);
        if (value < low || value > high) {
            data_[out++] = data_[i];
        }
    }
    length_ = out;
    data_[out] = 0;
}

void XString::RemoveAll(const XString& text) {
    size_t n = strlen(text.data_);
    // Empty text removes nothing. When text is this very string, the removals would change the
    // pattern being searched for, so a copy is used instead.
    if (n == 0 || text.data_ == data_) {
        if (text.data_ == data_ && n > 0) {
            XString copy(text);
            RemoveAll(copy);
        }
        return;
    }
    // Each removal moves the rest of the text, NUL included, over the match, and the search starts
    // again from the beginning: "aabb" without "ab" becomes "ab" and then "".
    while (char* found = strstr(data_, text.data_)) {
        char* rest = found + n;
        memmove(found, rest, static_cast<size_t>(data_ + length_ - rest) + 1);
        length_ -= static_cast<uint32_t>(n);
    }
}

XString& XString::Replace(char from, char to) {
    for (uint32_t i = 0; i < length_; ++i) {
        if (data_[i] == from) {
            data_[i] = to;
        }
    }
    return *this;
}

XString& XString::MakeUpper() {
    for (uint32_t i = 0; i < length_; ++i) {
        data_[i] = Upper(data_[i]);
    }
    return *this;
}

XString XString::ToLower() const {
    XString result(*this);
    for (uint32_t i = 0; i < result.length_; ++i) {
        result.data_[i] = Lower(result.data_[i]);
    }
    return result;
}

void XString::Format(uint32_t bufferSize, const char* format, ...) {
    if (bufferSize == 0) {
        SetText("", 0);
        return;
    }
    va_list args;
    va_start(args, format);
    // A va_list can be walked only once, so a copy is taken before the first vsnprintf uses args.
    va_list again;
    va_copy(again, args);
    char* fresh = static_cast<char*>(malloc(size_t(bufferSize) + 1));
    if (!fresh) {
        va_end(again);
        va_end(args);
        throw XException("Failed to allocate memory.", 0);
    }
    // n is the full length of the text; a negative n gives the empty string. Example: bufferSize 4
    // and "%d" with 12345 give n = 5, which does not fit, so the second branch reformats into 6
    // bytes.
    int n = vsnprintf(fresh, bufferSize, format, args);
    va_end(args);
    if (n < 0) {
        n = 0;
        fresh[0] = 0;
    } else if (static_cast<uint32_t>(n) >= bufferSize) {
        // The caller's room was too small: format again into a buffer that fits.
        char* bigger = static_cast<char*>(realloc(fresh, size_t(n) + 1));
        if (!bigger) {
            free(fresh);
            va_end(again);
            throw XException("Failed to reallocate memory.", 0);
        }
        fresh = bigger;
        vsnprintf(fresh, size_t(n) + 1, format, again);
    }
    va_end(again);
    free(data_);
    data_ = fresh;
    length_ = static_cast<uint32_t>(n);
    data_[length_] = 0;
    // The buffer is shrunk to fit the text. If that realloc fails, the larger buffer is kept,
    // which still holds at least length_ + 1 bytes.
    char* fitted = static_cast<char*>(realloc(data_, size_t(length_) + 1));
    if (fitted) {
        data_ = fitted;
    }
}

bool XIsDigits(const char* text) {
    for (; *text; ++text) {
        if (!IsDigit(*text)) {
            return false;
        }
    }
    return true;
}

bool XIsNumber(const char* text) {
    bool point = false;
    for (; *text; ++text) {
        // Only the first point is accepted; a second one falls through to the digit test and
        // fails, so "1.2.3" gives false.
        if (*text == '.' && !point) {
            point = true;
        } else if (!IsDigit(*text)) {
            return false;
        }
    }
    return true;
}

bool XString::IsDigits() const { return XIsDigits(data_); }
bool XString::IsNumber() const { return XIsNumber(data_); }
int XString::ToInt() const { return atoi(data_); }
double XString::ToDouble() const { return atof(data_); }
float XString::ToFloat() const { return static_cast<float>(atof(data_)); }

int XFormatFloat(char* buffer, uint32_t size, double value, int precision) {
    char pattern[16];
    // Negative precision is clamped to 0; precision 2 builds the pattern "%.2f".
    snprintf(pattern, sizeof pattern, "%%.%df", precision < 0 ? 0 : precision);
    return snprintf(buffer, size, pattern, value);
}

char16_t* XString::WinToWChar(char16_t* buffer, uint32_t capacity) const {
    size_t n = strlen(data_);
    // The text needs n + 1 units with its terminator; strlen stops at an embedded NUL.
    if (!buffer || capacity < n + 1) {
        throw XException("XString::WinToWChar error", ERANGE);
    }
    for (size_t i = 0; i < n; ++i) {
        // Each byte maps to exactly one UTF-16 unit, so the output holds n units before the
        // terminator.
        buffer[i] = XCodePage::ToUtf16(static_cast<unsigned char>(data_[i]));
    }
    buffer[n] = 0;
    return buffer;
}

void XString::WCharToWin(const char16_t* text, int length, uint32_t /*codePage*/) {
    if (!text) {
        SetText("", 0);
        return;
    }
    size_t n = 0;
    if (length < 0) {
        while (text[n]) {
            ++n;
        }
    } else {
        n = static_cast<size_t>(length);
    }
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n;) {
        size_t marks = 0;
        // Counts the marks that directly follow the unit at i, staying within the n units.
        while (i + 1 + marks < n && IsCombiningMark(text[i + 1 + marks])) {
            ++marks;
        }
        if (marks > 0) {
            // A base character with its combining marks becomes the composed
            // character when the code page has one; otherwise each is converted
            // on its own.
            QString composed = QString::fromUtf16(text + i, static_cast<int>(marks + 1))
                                   .normalized(QString::NormalizationForm_C);
            bool mapped = false;
            // Normalization form C can merge the base and its marks into one unit: e followed by
            // U+0301 becomes U+00E9, which Windows-1252 has as byte 0xE9. When the composed text
            // is longer than one unit, or has no byte, mapped stays false. The base is then
            // converted alone below, and its marks one by one after it.
            char byte = composed.size() == 1 ? XCodePage::FromUtf16(composed.at(0).unicode(), &mapped) : '?';
            if (mapped) {
                out += byte;
                i += marks + 1;
                continue;
            }
        }
        // A surrogate pair is one character outside the code page: one '?'.
        bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 &&
                    text[i + 1] <= 0xDFFF;
        out += XCodePage::FromUtf16(text[i]);
        i += pair ? 2 : 1;
    }
    SetText(out.data(), static_cast<uint32_t>(out.size()));
}
