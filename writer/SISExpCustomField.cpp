/*
 * Holds one custom-field definition and writes it as a single line, with the type bare and the
 * name, title and fourth text quoted, after removing their double quotes.
 */
#include "SISExpCustomField.h"

#include "XFile.h"

namespace {

// The copy keeps the stored text intact; for example, a"b becomes ab.
XString WithoutQuotes(const XString& text) {
    XString copy(text);
    copy.RemoveChars("\"");
    return copy;
}

}  // namespace

SISExpCustomField::SISExpCustomField(const XString& name, const XString& title,
                                     const XString& type, const XString& fourth)
    : name_(name), title_(title), type_(type), fourth_(fourth) {}

SISExpCustomField::~SISExpCustomField() = default;

void SISExpCustomField::WriteLine(XFile* file) {
    // The type keyword is written without quotes, but its quotes are still removed.
    XString line(WithoutQuotes(type_));
    line += " ";
    line += WithoutQuotes(name_).Quoted();
    line += " ";
    line += WithoutQuotes(title_).Quoted();
    line += " ";
    line += WithoutQuotes(fourth_).Quoted();
    line += "\r\n";
    file->Write(line);
}
