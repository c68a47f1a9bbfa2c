// CodeDescription: one entry of the district and school lists that the extraction
// engine reads for the host's settings screens: the code, its description, and the
// text the host shows for it. Kept by pointer in XVectors, sorted by code with
// CompareRecordKeys; the vector's owner deletes the records
// (DeleteCodeDescriptions).
#pragma once

#include "XString.h"
#include "XVector.h"

class CodeDescription {
public:
    // Shows "description (code)", or the description alone for an empty code
    // (the district entries).
    CodeDescription(const XString& code, const XString& description);

    // A new record that always shows "description (code)", also for an empty
    // code (the school entries); the caller owns it.
    static CodeDescription* WithCode(const XString& code, const XString& description);

    XString code;
    XString description;
    XString displayText;
};

// Deletes every record of the vector in order, then empties it (the vector
// object stays); nothing for a null vector.
void DeleteCodeDescriptions(XVector<CodeDescription>* vector);

// Byte-wise, case-sensitive order of the codes; the comparator of sorted
// vectors, which put a new record behind the records with an equal code.
int CompareRecordKeys(const CodeDescription* a, const CodeDescription* b);
