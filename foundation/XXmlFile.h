// Writes and reads a small line-oriented subset of XML: one root element and,
// inside it, elements that each stand on a line of their own and carry their
// data as attributes. It reads what its own writer produces; it is no general
// XML parser (no text content, comments or nesting below the root).
//
// Text is the bytes of the XStrings given, lines end with CR LF, there is no
// declaration line and no indentation. In attribute values the characters
// & < > and " are written as &amp; &lt; &gt; and &quot; and turned back on
// reading, so any such value survives a round trip; other bytes are written as
// they are (a value must still hold no line end).
//
// Owns its XTextFile. Not copyable. One thread; no locks.
#pragma once

#include "XFileSpec.h"
#include "XString.h"

class XTextFile;

class XXmlFile {
public:
    XXmlFile();
    ~XXmlFile();
    XXmlFile(const XXmlFile&) = delete;
    XXmlFile& operator=(const XXmlFile&) = delete;

    // Writing, in this order: Begin; per element StartElement, WriteAttribute
    // for each attribute and FinishTag; last End.

    // Creates or empties the file (and its folder chain) and writes the root
    // start tag.
    void Begin(const XFileSpec& path, const XString& rootName);
    void StartElement(const XString& name);
    void WriteAttribute(const XString& name, const XString& value);
    // Ends the tag, with "/" when the element is empty, and the line.
    void FinishTag(bool empty);
    void EndElement(const XString& name);
    // Writes the root end tag and closes the file.
    void End(const XString& rootName);

    // Reading, in this order: Open; while NextElement gives an element,
    // NextAttribute as often as wanted, then SkipLine; last Close.

    // Opens for reading (a missing file is created empty). With an empty
    // rootName true at once; otherwise true when the first element's name
    // equals rootName byte for byte.
    bool Open(const XFileSpec& path, const XString& rootName);
    // The name of the next element whose line starts (after spaces) with a tag;
    // closing tags and processing instructions are passed over. False at the
    // end of the file or at a line that holds no tag.
    bool NextElement(XString& name);
    // The next attribute of the current element; false at the end of the tag or
    // the line.
    bool NextAttribute(XString& name, XString& value);
    // Skips the rest of the line and the line end(s) behind it.
    void SkipLine();
    void Close();

    // The escaping of attribute values, for the writer and the reader.
    static XString Escape(const XString& value);
    static XString Unescape(const XString& value);

private:
    // The next byte, left unread; 0 at the end of the file.
    char Peek();

    XTextFile* file_;  // owned; separator space, the double quote as quote
};
