// The header of one exported table: its display name, its table file and its
// column names in file order. The writer creates one per table begun and lists
// them in the main import file; the update file writes a header's comment lines
// and terminator around the rows it carries.
//
// Owns its header fields. One thread; no locks.
#pragma once

#include "XString.h"
#include "XVector.h"

class SISExpHeaderField;
class XFile;

class SISExpHeader {
public:
    SISExpHeader(const XString& name, const XString& file, bool safe);
    virtual ~SISExpHeader();

    SISExpHeader(const SISExpHeader&) = delete;
    SISExpHeader& operator=(const SISExpHeader&) = delete;

    // Appends a column name; the header keeps the field.
    SISExpHeaderField* AddField(const XString& name);

    const XString& GetName() const { return name_; }
    const XString& GetFile() const { return file_; }
    bool IsSafe() const { return safe_; }
    uint32_t GetFieldCount() const;
    SISExpHeaderField* GetField(uint32_t index) const;

    // "// " + name, then the column names joined by TAB, each line ended by CR LF.
    void WriteComment(XFile* file);
    // #include "file" (or #safeinclude) and CR LF.
    void WriteInclude(XFile* file);
    void WriteSafeInclude(XFile* file);
    // The table terminator: "*", CR LF, CR LF.
    static void WriteEnd(XFile* file);
    // The whole block of the main import file; a header without fields writes
    // nothing, so tables whose columns are all hidden stay out of the file.
    void WriteBlock(XFile* file);

private:
    XString name_;
    XString file_;
    bool safe_;
    XVector<SISExpHeaderField> fields_;  // in the order added; owned
};
