// An XFile that writes and reads text as fields separated by one separator
// byte, with CR LF line ends.
//
// Writing: fields are written exactly as given (no quoting, no escaping), the
// separator between them, "\r\n" at each line end. Reading: a tokenizer that
// reads the next field up to any byte of a delimiter set, honouring quote
// characters and stopping at line ends. Tokens are bytes; no code-page
// conversion happens here.
//
// One thread; no locks.
#pragma once

#include "XFile.h"
#include "XString.h"

class XTextFile : public XFile {
public:
    // startQuotes and charSetMode are kept for the callers that pass them; no
    // reading or writing depends on them.
    XTextFile(char separator, const XString& openQuotes, const XString& closeQuotes,
              const XString& startQuotes = XString(), int charSetMode = 0);
    ~XTextFile();

    // The writers open through the inherited Open (mode 2).
    using XFile::Open;
    // Opens for reading, buffered.
    void Open(const XFileSpec& path);

    // Writes the separator unless at the start of a line, then the text's bytes.
    void WriteField(const XString& text);
    // The same for length bytes of text (none for a null text).
    void WriteField(const char* text, uint32_t length);
    // Writes "\r\n"; the next field starts a line.
    void EndLine();

    // Reads the next token up to a byte of delimiters (consumed) into out;
    // every byte read also goes to *last when last is given. False at the end
    // of the file (out unchanged) and when the reader stands at a line end (out
    // empty, the line end left unread).
    bool ReadToken(const char* delimiters, XString& out, char* last);
    // Skips space bytes; the first other byte stays unread.
    void SkipSpaces();
    // Skips the rest of the line, then ReadLineEnd.
    void SkipLine();
    // Consumes every line end that follows (CR, LF or CR LF each count as one),
    // so blank lines go too.
    void ReadLineEnd();

private:
    // One byte; false at the end of the file.
    bool ReadByte(char* b);
    // The closing quote of an opening one (the same byte when none is given).
    char ClosingQuote(char open) const;

    // separator_: written between fields. openQuotes_[i] opens a quoted part
    // that closeQuotes_[i] ends. atLineStart_: no field written on this line yet.
    char separator_;
    XString openQuotes_;
    XString closeQuotes_;
    XString startQuotes_;
    int charSetMode_;
    bool atLineStart_;
};
