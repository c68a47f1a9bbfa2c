// The order of the district, school and teacher lists: the vectors that the list
// operations hand to the engine keep their records sorted by the first text,
// byte-wise and case-sensitively with bytes taken as signed, a new record behind
// the records with an equal key.
#include <gtest/gtest.h>

#include "CodeDescription.h"
#include "StringPair.h"
#include "XVector.h"

#include <string>
#include <vector>

namespace {

template <class T>
std::vector<std::string> walk(const XVector<T>& list, const XString T::*text) {
    std::vector<std::string> texts;
    XVectorIterator<T> it(list);
    while (const T* record = it.Next())
        texts.push_back((record->*text).CStr());
    return texts;
}

}  // namespace

TEST(RecordKeys, ListsStaySortedByTheirFirstText) {
    // Insertion order, and the second text telling equal keys apart.
    const std::vector<std::pair<const char*, const char*>> inserted = {
        {"b", "1"}, {"a", "2"}, {"B", "3"}, {"\xe9", "4"}, {"a", "5"}, {"10", "6"}, {"9", "7"}};
    const std::vector<std::string> keys = {"\xe9", "10", "9", "B", "a", "a", "b"};
    const std::vector<std::string> seconds = {"4", "6", "7", "3", "2", "5", "1"};

    XVector<CodeDescription> codes(5, &CompareRecordKeys);
    XVector<StringPair> pairs(5, &CompareRecordKeys);
    for (const auto& entry : inserted) {
        codes.Insert(new CodeDescription(entry.first, entry.second));
        pairs.Insert(new StringPair(entry.first, entry.second));
    }
    EXPECT_EQ(walk(codes, &CodeDescription::code), keys);
    EXPECT_EQ(walk(codes, &CodeDescription::description), seconds);
    EXPECT_EQ(walk(pairs, &StringPair::key), keys);
    EXPECT_EQ(walk(pairs, &StringPair::value), seconds);
    XVector<CodeDescription>::DeleteAll(&codes);
    XVector<StringPair>::DeleteAll(&pairs);
}
