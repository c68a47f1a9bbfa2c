/*
 * Keeps one table's name, file and owned column list. WriteBlock puts together the comment lines,
 * the include (plain or safe, as chosen at construction) and the terminator, in that order. The
 * update file can call the parts one by one.
 */
#include "SISExpHeader.h"

#include "SISExpHeaderField.h"
#include "VirtualObjects.h"
#include "XFile.h"

SISExpHeader::SISExpHeader(const XString& name, const XString& file, bool safe)
    : name_(name), file_(file), safe_(safe), fields_(5) {}

// The header fields are owned, so they are destroyed with the header.
SISExpHeader::~SISExpHeader() { DeleteVirtualObjects(&fields_); }

SISExpHeaderField* SISExpHeader::AddField(const XString& name) {
    auto* field = new SISExpHeaderField(name);
    fields_.Append(field);
    return field;
}

uint32_t SISExpHeader::GetFieldCount() const { return fields_.Count(); }

SISExpHeaderField* SISExpHeader::GetField(uint32_t index) const {
    return fields_.At(index);
}

// For the name Students with the columns A and B, this writes "// Students" CR LF, then "A" TAB
// "B" CR LF.
void SISExpHeader::WriteComment(XFile* file) {
    XString text("// ");
    text += name_;
    text += "\r\n";
    for (uint32_t i = 0; i < GetFieldCount(); ++i) {
        // A TAB goes only between names, so a line with one column has no TAB.
        if (i > 0) text += "\t";
        text += GetField(i)->GetName();
    }
    text += "\r\n";
    file->Write(text);
}

void SISExpHeader::WriteInclude(XFile* file) {
    // The table file name is quoted by Quoted; the keyword and CR LF stay as they are.
    file->Write(XString("#include ") + file_.Quoted() + XString("\r\n"));
}

void SISExpHeader::WriteSafeInclude(XFile* file) {
    file->Write(XString("#safeinclude ") + file_.Quoted() + XString("\r\n"));
}

void SISExpHeader::WriteEnd(XFile* file) { file->Write("*\r\n\r\n"); }

// The comment, then the include, then the terminator; each part is its own Write on the file.
void SISExpHeader::WriteBlock(XFile* file) {
    // With no columns, the whole block, terminator included, is left out.
    if (GetFieldCount() == 0) return;
    WriteComment(file);
    if (safe_)
        WriteSafeInclude(file);
    else
        WriteInclude(file);
    WriteEnd(file);
}
