// XString: the narrow text string of all code that is not written against Qt.
//
// Holds bytes in the ANSI code page (Windows-1252) in a heap buffer that always
// exists, also for the empty string, and always ends with a NUL, so CStr() can
// be handed to C functions as it is. The string is the only owner of its
// buffer; copies copy the bytes. Passed and returned by value.
//
// The length counts bytes. The operations that search, compare or append
// another text stop at the first NUL of their operands, so a string holding a
// NUL byte behaves there like its text up to that byte; copying and Assign
// keep all bytes.
//
// Case and character classes follow the C locale: only ASCII letters change
// case; white space is space, TAB, LF, VT, FF and CR; digits are 0 to 9; bytes
// from 0x80 are none of these. Byte comparisons take bytes as signed, so 0x80
// to 0xFF order before ASCII (sorted vectors and stored orders rely on it).
//
// Allocation failures throw XException "Failed to allocate memory." (a new
// buffer) or "Failed to reallocate memory." (a resize), code 0; the string
// keeps a valid buffer either way. One thread; no locks.
#pragma once

#include <cstdint>

class XString {
public:
    XString();
    XString(const XString& other);
    XString(const char* text);  // null gives the empty string
    XString(char c);
    XString(int value);
    XString(int64_t value);
    // The same for long long, which is not int64_t here (Qt's qint64 is one).
    XString(long long value) : XString(static_cast<int64_t>(value)) {}
    // Fixed-point text with precision digits after the point ("%.<precision>f").
    XString(float value, int precision);
    XString(double value, int precision);
    virtual ~XString();

    // Null gives the empty string; the string's own buffer changes nothing.
    XString& operator=(const char* text);
    XString& operator=(const XString& other);
    // Copies exactly length bytes, NUL bytes included; null data gives "".
    void Assign(const char* data, uint32_t length);
    // A fresh buffer of length bytes plus the NUL, for callers that fill it
    // themselves; the bytes before the NUL are undefined.
    void Alloc(uint32_t length);

    XString& operator+=(const char* text);  // null appends nothing
    XString& operator+=(const XString& other);
    XString operator+(const XString& other) const;
    // Inserts text before the byte at position; at or past the end appends.
    void Insert(const XString& text, uint32_t position);
    // The text between double quotes; nothing inside is escaped.
    XString Quoted() const;

    const char* CStr() const { return data_; }  // never null
    char& operator[](uint32_t index) { return data_[index]; }
    const char& operator[](uint32_t index) const { return data_[index]; }
    uint32_t Length() const { return length_; }
    XString Left(uint32_t count) const;
    XString Mid(uint32_t position) const;
    // Index of the first c, or the length when there is none.
    uint32_t Find(char c) const;
    // The first occurrence of text inside this string's buffer; null when
    // absent or when text is null.
    const char* FindString(const char* text) const;

    // Byte equality; null compares as the empty text.
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const;
    bool operator==(const XString& other) const;
    bool operator!=(const XString& other) const;
    // Difference of the first differing bytes taken as signed (own minus the
    // argument's), 0 when equal. Null compares as the empty text.
    int Compare(const char* text) const;
    // The comparator shape that keeps XVector<XString> sorted.
    static int CompareStrings(const XString* a, const XString* b);
    // As Compare after upper-casing ASCII letters on both sides.
    int CompareNoCase(const char* text) const;

    // Shortens to length when longer; else nothing.
    void Truncate(uint32_t length);
    // Sets the length; bytes beyond the old text are zero here.
    void SetLength(uint32_t length);
    XString& Trim();
    // Removes trailing bytes that occur in set.
    void TrimRight(const XString& set);
    void RemoveChars(const XString& set);
    // Removes every byte whose signed value lies in low..high inclusive.
    void RemoveRange(int low, int high);
    // Removes every occurrence of text, searching again from the start after
    // each removal, so occurrences a removal creates go too.
    void RemoveAll(const XString& text);
    XString& Replace(char from, char to);
    XString& MakeUpper();
    XString ToLower() const;

    // printf-style formatting; bufferSize is the room the caller expects the
    // text to need. A longer text is still formatted whole, never cut.
    // bufferSize 0 gives the empty string.
    void Format(uint32_t bufferSize, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    bool IsDigits() const;  // true for the empty string
    // Digits with at most one point; true for "" and "."; signs give false.
    bool IsNumber() const;
    int ToInt() const;
    double ToDouble() const;
    float ToFloat() const;

    // The text and its NUL (up to the first NUL) converted from Windows-1252
    // to UTF-16 into buffer, which holds capacity units; returns buffer.
    // Throws "XString::WinToWChar error" (code ERANGE) when it does not fit.
    char16_t* WinToWChar(char16_t* buffer, uint32_t capacity) const;
    // Replaces the string by UTF-16 text converted to the code page: length
    // -1 means up to the terminating NUL (which is not part of the result);
    // null text gives "". A base character followed by combining marks is
    // composed first when Windows-1252 has the composed character; a
    // character without a byte becomes '?'. codePage: kAnsiCodePage or
    // kWindows1252, which are the same code page here.
    void WCharToWin(const char16_t* text, int length, uint32_t codePage);

    static const uint32_t kAnsiCodePage = 0;   // the system's ANSI code page
    static const uint32_t kWindows1252 = 1252;

private:
    void Resize(uint32_t length);   // keeps the bytes; sets length and the NUL
    void SetText(const char* data, uint32_t length);

    uint32_t length_;  // bytes of text, not counting the NUL
    char* data_;       // owned; at least length_ + 1 bytes; data_[length_] == 0
};

// Case-insensitive (ASCII) comparison of two C texts, a minus b, signed bytes.
int XStrICmp(const char* a, const char* b);
bool XIsDigits(const char* text);
bool XIsNumber(const char* text);
// Writes value as "%.<precision>f" into buffer (size bytes, cut when too
// small); returns the length of the full text.
int XFormatFloat(char* buffer, uint32_t size, double value, int precision);
