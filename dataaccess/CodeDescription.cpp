/*
 * Builds code and description records, frees the records a vector holds, and orders records by
 * code for sorted vectors.
 */
#include "CodeDescription.h"

CodeDescription::CodeDescription(const XString& code, const XString& description)
    : code(code), description(description), displayText(description) {
    // For example, code "042" and description "North" show "North (042)", while an empty code
    // leaves the description alone.
    if (code.Length() != 0) displayText = description + " (" + code + ")";
}

CodeDescription* CodeDescription::WithCode(const XString& code, const XString& description) {
    CodeDescription* record = new CodeDescription(code, description);
    record->displayText = description + " (" + code + ")";
    return record;
}

void DeleteCodeDescriptions(XVector<CodeDescription>* vector) {
    if (vector == nullptr) return;
    uint32_t count = 0;
    CodeDescription** records = vector->GetData(&count);
    for (uint32_t i = 0; i < count; ++i) delete records[i];
    // The records are deleted first, so RemoveAll only drops pointers that are no longer usable.
    vector->RemoveAll();
}

int CompareRecordKeys(const CodeDescription* a, const CodeDescription* b) {
    return a->code.Compare(b->code.CStr());
}
