// Collects the rows of a table file and hands them to the file in blocks of
// about 64 KiB, so that writing a table costs one system call per block rather
// than two per field.
//
// A field is written as its bytes with each TAB, CR or LF replaced by a blank:
// the host splits lines at CR LF and fields at TAB and has no escape, so such a
// byte inside a value would add fields or lines to the table.
// The buffer does not own the file. One thread; no locks.
#pragma once

#include <string>

#include "XString.h"

class XFile;

class RowBuffer {
public:
    static const size_t kBlockSize = 64 * 1024;

    explicit RowBuffer(XFile* file);

    // A TAB before every field but the first of the line, then the text.
    void WriteField(const XString& text);
    // The text's bytes unchanged, then CR LF.
    void WriteLine(const XString& text);
    // CR LF.
    void EndLine();
    // Hands what is collected to the file.
    void Flush();

private:
    void FlushWhenFull();

    XFile* file_;
    std::string buffer_;  // bytes not yet handed to the file
    bool atLineStart_;    // no field written on the current line yet
};
