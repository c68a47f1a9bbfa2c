#include "StringPair.h"

StringPair::StringPair(const XString& key, const XString& value) : key(key), value(value) {}

int CompareRecordKeys(const StringPair* a, const StringPair* b) {
    return XString::CompareStrings(&a->key, &b->key);
}
