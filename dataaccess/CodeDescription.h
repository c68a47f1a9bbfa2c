// CodeDescription: one entry of the district and school lists that the extraction
// engine reads for the host's settings screens: the code, its description, and the
// text the host shows for it. Kept in XVectors sorted by code (CompareRecordKeys);
// the vector's owner deletes the records.
#pragma once

#include "XString.h"

class CodeDescription {
public:
    CodeDescription(const XString& code, const XString& description, const XString& displayText);

    XString code;
    XString description;
    XString displayText;
};

// Byte-wise, case-sensitive order of the codes; a vector sorted by it puts a new
// record behind the records with an equal code.
int CompareRecordKeys(const CodeDescription* a, const CodeDescription* b);
