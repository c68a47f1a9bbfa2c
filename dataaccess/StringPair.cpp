/*
 * Builds key-value records, frees vectors of them, and orders them by key.
 */
#include "StringPair.h"

StringPair::StringPair(const XString& key, const XString& value) : key(key), value(value) {}

void DeleteStringPairs(XVector<StringPair>* vector) {
    if (vector == nullptr) return;
    uint32_t count = 0;
    StringPair** pairs = vector->GetData(&count);
    // Each record is deleted before RemoveAll empties the vector, so no freed pointer stays in it.
    for (uint32_t i = 0; i < count; ++i) delete pairs[i];
    vector->RemoveAll();
}

int CompareRecordKeys(const StringPair* a, const StringPair* b) {
    return a->key.Compare(b->key.CStr());
}
