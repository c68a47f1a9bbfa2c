// The shared records and text helpers: display texts of the list records, the
// deleting helpers, the joining of optional texts.
#include <gtest/gtest.h>

#include <memory>

#include "CodeDescription.h"
#include "JoinNonEmpty.h"
#include "StringPair.h"

// The plain constructor puts the code in brackets after the description and leaves the description
// alone when the code is empty. WithCode always adds the brackets, so an empty code gives "North
// High ()". It returns a raw pointer, which the unique_ptr here owns and deletes on reset.
TEST(RecordHelpersTest, CodeDescriptionDisplayTexts) {
    EXPECT_STREQ("North High (12)", CodeDescription("12", "North High").displayText.CStr());
    EXPECT_STREQ("North High", CodeDescription("", "North High").displayText.CStr());
    std::unique_ptr<CodeDescription> school(CodeDescription::WithCode("", "North High"));
    EXPECT_STREQ("North High ()", school->displayText.CStr());
    EXPECT_STREQ("", school->code.CStr());
    school.reset(CodeDescription::WithCode("101", "North High"));
    EXPECT_STREQ("North High (101)", school->displayText.CStr());
    EXPECT_STREQ("North High", school->description.CStr());
}

// Both deleting helpers accept null without effect. On a vector they remove every record, leaving
// Count at 0 and the vector ready for new inserts.
TEST(RecordHelpersTest, DeletingHelpersEmptyTheVectorAndKeepIt) {
    DeleteStringPairs(nullptr);
    DeleteCodeDescriptions(nullptr);

    XVector<StringPair> pairs(5, &CompareRecordKeys);
    DeleteStringPairs(&pairs);
    EXPECT_EQ(0u, pairs.Count());
    pairs.Insert(new StringPair("b", "2"));
    pairs.Insert(new StringPair("B", "1"));
    pairs.Insert(new StringPair("a", "3"));
    // CompareRecordKeys compares byte-wise, so "B" (0x42) sorts before "a" (0x61) and "b".
    EXPECT_STREQ("B", pairs.At(0)->key.CStr());  // upper case first
    DeleteStringPairs(&pairs);
    EXPECT_EQ(0u, pairs.Count());
    pairs.Insert(new StringPair("c", "4"));  // still usable
    EXPECT_EQ(1u, pairs.Count());
    DeleteStringPairs(&pairs);

    XVector<CodeDescription> codes(5, &CompareRecordKeys);
    codes.Insert(new CodeDescription("2", "Lake"));
    codes.Insert(CodeDescription::WithCode("1", "North"));
    // The record with code "1" comes first although it was inserted second; the order does not
    // depend on which constructor made the record.
    EXPECT_STREQ("1", codes.At(0)->code.CStr());
    DeleteCodeDescriptions(&codes);
    EXPECT_EQ(0u, codes.Count());
}

TEST(RecordHelpersTest, JoinNonEmptyAndPhoneWithExtension) {
    struct Case {
        const char* first;
        const char* second;
        const char* joined;
        const char* phone;
    };
    // JoinNonEmpty puts ", " between the parts only when both are non-empty, and
    // FormatPhoneWithExtension puts " x" there. With one part empty, both give the other part;
    // with both empty, both give the empty string.
    const Case cases[] = {
        {"555-0100", "12", "555-0100, 12", "555-0100 x12"},
        {"555-0100", "", "555-0100", "555-0100"},
        {"", "12", "12", "12"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.joined, JoinNonEmpty(c.first, c.second, ", ").CStr());
        EXPECT_STREQ(c.phone, FormatPhoneWithExtension(c.first, c.second).CStr());
    }
}
