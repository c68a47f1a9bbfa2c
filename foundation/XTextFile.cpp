/*
 * Writes delimited text fields and reads them back token by token over XFile's byte reads. For
 * writing, atLineStart_ is cleared by WriteField and set by EndLine; it decides whether a
 * separator goes first. For reading, each method goes one byte at a time through ReadByte. Each
 * method calls Unread on the byte that ends it when that byte belongs to the next step, so the
 * following call sees it again.
 */
#include "XTextFile.h"

#include <cstring>
#include <string>

namespace {

// NUL never counts as a member, since strchr would find it as the set's terminator.
bool IsIn(const char* set, char b) {
    return b != 0 && set != nullptr && std::strchr(set, b) != nullptr;
}

// Bytes the reader drops: controls other than TAB (line ends are handled before
// this test) and 0xFF.
bool IsDropped(char b) {
    unsigned char u = static_cast<unsigned char>(b);
    return (u < 32 && u != '\t') || u == 0xFF;
}

}  // namespace

XTextFile::XTextFile(char separator, const XString& openQuotes, const XString& closeQuotes,
                     const XString& startQuotes, int charSetMode)
    : separator_(separator),
      openQuotes_(openQuotes),
      closeQuotes_(closeQuotes),
      startQuotes_(startQuotes),
      charSetMode_(charSetMode),
      atLineStart_(true) {}

XTextFile::~XTextFile() = default;  // XFile's destructor closes

void XTextFile::Open(const XFileSpec& path) {
    XFile::Open(path, kXFileRead, true);
}

void XTextFile::WriteField(const XString& text) {
    if (!atLineStart_) {
        WriteBytes(&separator_, 1);
    }
    Write(text);
    atLineStart_ = false;
}

void XTextFile::WriteField(const char* text, uint32_t length) {
    if (!atLineStart_) {
        WriteBytes(&separator_, 1);
    }
    if (text != nullptr && length > 0) WriteBytes(text, length);
    atLineStart_ = false;
}

void XTextFile::EndLine() {
    Write("\r\n");
    atLineStart_ = true;
}

char XTextFile::ClosingQuote(char open) const {
    uint32_t index = openQuotes_.Find(open);
    // Find gives the length when open is absent, and a closeQuotes_ shorter than openQuotes_
    // leaves some quotes without a partner; either way the quote closes itself. With "([" and
    // ")]", '[' gives ']'.
    return index < closeQuotes_.Length() ? closeQuotes_[index] : open;
}

bool XTextFile::ReadByte(char* b) {
    uint32_t count = 1;
    Read(b, &count);
    return count == 1;
}

bool XTextFile::ReadToken(const char* delimiters, XString& out, char* last) {
    char b;
    if (!ReadByte(&b)) {
        return false;
    }
    // Leading spaces are skipped unless space is itself a delimiter; in that case a leading space
    // ends an empty token.
    if (!IsIn(delimiters, ' ')) {
        while (b == ' ') {
            if (!ReadByte(&b)) {
                return false;
            }
        }
    }
    if (last != nullptr) {
        *last = b;
    }
    std::string token;
    char closing = 0;  // the closing quote while in quoted mode
    if (b == 0 || IsIn(delimiters, b)) {
        out = "";
        return true;
    }
    // The line end is unread, so the caller can consume it with ReadLineEnd.
    if (b == '\r' || b == '\n') {
        Unread();
        out = "";
        return false;
    }
    if (IsDropped(b)) {
        // nothing
    } else if (IsIn(openQuotes_.CStr(), b)) {
        closing = ClosingQuote(b);
    } else {
        token += b;
    }

    while (ReadByte(&b)) {
        if (last != nullptr) {
            *last = b;
        }
        // Inside a quoted part, delimiters and further opening quotes count as text, while a line
        // end still ends the token. Example: with delimiter ',' and quote '"', the input "a,b",c
        // yields a,b and consumes the comma.
        if (closing == 0) {
            if (b == 0 || IsIn(delimiters, b)) {
                break;
            }
            if (IsIn(openQuotes_.CStr(), b)) {
                closing = ClosingQuote(b);
                continue;
            }
        }
        if (b == '\r' || b == '\n') {
            Unread();
            break;
        }
        if (IsDropped(b)) {
            continue;
        }
        if (closing != 0 && b == closing) {
            closing = 0;
            continue;
        }
        token += b;
    }
    out.Assign(token.data(), static_cast<uint32_t>(token.size()));
    return true;
}

void XTextFile::SkipSpaces() {
    char b;
    while (ReadByte(&b)) {
        if (b != ' ') {
            Unread();
            return;
        }
    }
}

void XTextFile::SkipLine() {
    char b;
    while (ReadByte(&b)) {
        if (b == '\r' || b == '\n' || static_cast<unsigned char>(b) == 0xFF) {
            Unread();
            break;
        }
    }
    ReadLineEnd();
}

void XTextFile::ReadLineEnd() {
    char b;
    while (ReadByte(&b)) {
        if (b == '\r') {
            char next;
            // CR LF counts as one line end. A CR followed by any other byte is a line end on its
            // own, and that byte is unread.
            if (ReadByte(&next) && next != '\n') {
                Unread();
            }
        } else if (b != '\n') {
            Unread();
            return;
        }
    }
}
