#include "CodeDescription.h"

CodeDescription::CodeDescription(const XString& code, const XString& description,
                                 const XString& displayText)
    : code(code), description(description), displayText(displayText) {}

int CompareRecordKeys(const CodeDescription* a, const CodeDescription* b) {
    return XString::CompareStrings(&a->code, &b->code);
}
