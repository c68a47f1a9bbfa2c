// StringPair: a key and its value; the entries of the engine's look-up stores and
// of the teacher list (key: the staff member, value: the name the host shows).
// Kept by pointer in XVectors, sorted by key with CompareRecordKeys; the vector's
// owner deletes the records (DeleteStringPairs).
#pragma once

#include "XString.h"
#include "XVector.h"

class StringPair {
public:
    StringPair(const XString& key, const XString& value);

    XString key;
    XString value;
};

// Deletes every record of the vector in order, then empties it (the vector
// object stays); nothing for a null vector.
void DeleteStringPairs(XVector<StringPair>* vector);

// Byte-wise, case-sensitive order of the keys ("B" before "a"); the comparator
// of sorted vectors, which put a new record behind the records with an equal key.
int CompareRecordKeys(const StringPair* a, const StringPair* b);
