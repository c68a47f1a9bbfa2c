// StringPair: a key and its value; the entries of the engine's look-up stores and
// of the teacher list (key: the staff member, value: the name the host shows).
// Kept in XVectors sorted by key (CompareRecordKeys); the vector's owner deletes
// the records.
#pragma once

#include "XString.h"

class StringPair {
public:
    StringPair(const XString& key, const XString& value);

    XString key;
    XString value;
};

// Byte-wise, case-sensitive order of the keys; a vector sorted by it puts a new
// record behind the records with an equal key.
int CompareRecordKeys(const StringPair* a, const StringPair* b);
