/*
 * Checks XString's byte handling, conversions and editing through its public methods and the free
 * functions XStrICmp, XIsDigits and XIsNumber. Each test builds strings from literals, runs one
 * group of methods and compares the resulting bytes, so embedded NUL and high bytes are checked
 * too. Comparisons treat bytes as signed chars, and case changes touch only ASCII letters.
 * Conversion to and from UTF-16 goes through a single-byte code page, and a failure is raised as
 * an XException carrying an errno code.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "XException.h"
#include "XString.h"

namespace {
// Builds from CStr and Length so that NUL bytes inside the string are compared too.
std::string Bytes(const XString& s) { return std::string(s.CStr(), s.Length()); }
// Compare results are checked only by their sign, folded to -1, 0 or 1.
int Sign(int v) { return (v > 0) - (v < 0); }
}  // namespace

TEST(XString, ConstructionAndAssignment) {
    XString empty;
    ASSERT_NE(empty.CStr(), nullptr);
    EXPECT_STREQ(empty.CStr(), "");
    EXPECT_EQ(XString(static_cast<const char*>(nullptr)).Length(), 0u);
    EXPECT_EQ(Bytes(XString('x')), "x");
    EXPECT_EQ(Bytes(XString(-42)), "-42");
    // The smallest int64 has no positive counterpart, so it can't be printed as a minus sign
    // followed by its negation.
    EXPECT_EQ(Bytes(XString(static_cast<int64_t>(-9223372036854775807LL - 1))), "-9223372036854775808");
    EXPECT_EQ(Bytes(XString(1234567890123LL)), "1234567890123");
    EXPECT_EQ(Bytes(XString(3.14159, 2)), "3.14");
    EXPECT_EQ(Bytes(XString(3.14159, 0)), "3");
    EXPECT_EQ(Bytes(XString(2.5f, 1)), "2.5");
    // 301 integer digits, a point and 2 decimals make 304 bytes.
    EXPECT_EQ(XString(1e300, 2).Length(), 304u);  // larger than any local buffer

    XString s("abc");
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(Bytes(s), "");
    s = "abc";
    // The source is the string's own buffer, so the assignment must leave the text as it was.
    s = s.CStr();  // own buffer: unchanged
    EXPECT_EQ(Bytes(s), "abc");
    s.Assign("a\0b", 3);  // Assign and copies keep NUL bytes
    XString copy(s);
    EXPECT_EQ(Bytes(copy), std::string("a\0b", 3));
    s.Assign(nullptr, 5);
    EXPECT_EQ(Bytes(s), "");
    // Alloc sets the length and keeps a terminating NUL just past it.
    s.Alloc(4);
    EXPECT_EQ(s.Length(), 4u);
    EXPECT_EQ(s.CStr()[4], 0);
}

TEST(XString, Concatenation) {
    XString s("ab");
    s += static_cast<const char*>(nullptr);
    s += XString("cd");
    // s is "abcd" here and the appended text is "bcd", read from the buffer that is growing; the
    // result is "abcdbcd".
    s += s.CStr() + 1;  // a text inside the string's own buffer
    EXPECT_EQ(Bytes(s), "abcdbcd");
    EXPECT_EQ(Bytes(XString("x") + XString("y")), "xy");
    // The inner quotes are left as they are, not doubled or escaped.
    EXPECT_EQ(Bytes(XString("say \"hi\"").Quoted()), "\"say \"hi\"\"");

    struct Case { const char* text; uint32_t position; const char* expected; };
    // Position 9 is past the end of "abcd", so the insert lands at the end.
    for (const Case& c : {Case{"abcd", 0, "XYabcd"}, Case{"abcd", 2, "abXYcd"}, Case{"abcd", 4, "abcdXY"},
                          Case{"abcd", 9, "abcdXY"}}) {
        XString t(c.text);
        t.Insert("XY", c.position);
        EXPECT_EQ(Bytes(t), c.expected) << c.position;
    }
}

TEST(XString, AccessAndSearch) {
    XString s("hello");
    EXPECT_EQ(Bytes(s.Left(2)), "he");
    EXPECT_EQ(Bytes(s.Left(99)), "hello");
    EXPECT_EQ(Bytes(s.Mid(3)), "lo");
    EXPECT_EQ(Bytes(s.Mid(5)), "");
    EXPECT_EQ(Bytes(s.Mid(9)), "");
    EXPECT_EQ(s.Find('l'), 2u);
    // A character that isn't found gives the length (5), not a special value.
    EXPECT_EQ(s.Find('z'), 5u);
    EXPECT_EQ(s.FindString("llo"), s.CStr() + 2);
    EXPECT_EQ(s.FindString("xyz"), nullptr);
    EXPECT_EQ(s.FindString(nullptr), nullptr);
    s[0] = 'j';
    EXPECT_EQ(Bytes(s), "jello");
}

TEST(XString, ComparisonTakesBytesAsSigned) {
    struct Case { const char* a; const char* b; int compare; int noCase; };
    // As a signed char 0xE9 is -23, so "a" (97) compares greater.
    const Case cases[] = {
        {"a", "\xE9", 1, 1},      // 0xE9 is negative: orders before ASCII
        {"abc", "ABD", 1, -1},
        {"abc", "ABC", 1, 0},
        {"\xE9", "\xC9", 1, 1},   // only ASCII letters change case
        {"ab", "abc", -1, -1},
        {"", "", 0, 0},
    };
    for (const Case& c : cases) {
        XString a(c.a), b(c.b);
        EXPECT_EQ(Sign(a.Compare(c.b)), c.compare) << c.a << " / " << c.b;
        // The member and static comparisons must agree, as must the two case-blind ones.
        EXPECT_EQ(Sign(XString::CompareStrings(&a, &b)), c.compare) << c.a << " / " << c.b;
        EXPECT_EQ(Sign(a.CompareNoCase(c.b)), c.noCase) << c.a << " / " << c.b;
        EXPECT_EQ(Sign(XStrICmp(c.a, c.b)), c.noCase) << c.a << " / " << c.b;
    }
    XString s("x");
    EXPECT_TRUE(s == "x");
    // An empty string equals a null text.
    EXPECT_TRUE(XString() == static_cast<const char*>(nullptr));
    EXPECT_TRUE(s != "y");
    EXPECT_TRUE(s == XString("x"));
}

TEST(XString, EditingInPlace) {
    XString t(" \tx \r\n");
    EXPECT_EQ(Bytes(t.Trim()), "x");
    EXPECT_EQ(Bytes(XString(" \t ").Trim()), "");

    struct TrimCase { const char* text; const char* set; const char* expected; };
    // TrimRight strips only trailing characters from the set; ",a" ends in 'a', so nothing goes.
    for (const TrimCase& c : {TrimCase{"   ", " ", ""}, TrimCase{"", " ", ""}, TrimCase{"a,;,", ",;", "a"},
                              TrimCase{",a", ",", ",a"}}) {
        XString s(c.text);
        s.TrimRight(c.set);
        EXPECT_EQ(Bytes(s), c.expected) << c.text;
    }

    struct RemoveCase { const char* text; const char* what; const char* expected; };
    // "aabb" loses its middle "ab", and the "ab" that closes up is removed as well; an empty
    // pattern changes nothing.
    for (const RemoveCase& c : {RemoveCase{"aabb", "ab", ""}, RemoveCase{"xabyab", "ab", "xy"},
                                RemoveCase{"aabb", "", "aabb"}}) {
        XString s(c.text);
        s.RemoveAll(c.what);
        EXPECT_EQ(Bytes(s), c.expected) << c.text << " - " << c.what;
    }

    XString chars("a-b.c-d");
    chars.RemoveChars("-.");
    EXPECT_EQ(Bytes(chars), "abcd");
    XString punct("O'Neil-Smith, Jr.\xE9");
    // 32 to 64 covers the space, apostrophe, hyphen, comma and period; 0xE9 is negative, so it
    // stays.
    punct.RemoveRange(32, 64);   // the ranges callers use to strip punctuation
    punct.RemoveRange(91, 96);
    punct.RemoveRange(123, 126);
    EXPECT_EQ(Bytes(punct), "ONeilSmithJr\xE9");
    XString negatives("a\xE9\x80z");
    // With signed chars, -128 to -1 takes every byte from 0x80 upward.
    negatives.RemoveRange(-128, -1);
    EXPECT_EQ(Bytes(negatives), "az");

    XString s("a/b/c");
    EXPECT_EQ(Bytes(s.Replace('/', '\\')), "a\\b\\c");
    XString mixed("Abc\xE9z");
    // ToLower returns a changed copy, while MakeUpper changes the string itself, as the next two
    // checks show.
    EXPECT_EQ(Bytes(mixed.ToLower()), "abc\xE9z");
    EXPECT_EQ(Bytes(mixed), "Abc\xE9z");
    EXPECT_EQ(Bytes(mixed.MakeUpper()), "ABC\xE9Z");
    mixed.Truncate(2);
    EXPECT_EQ(Bytes(mixed), "AB");
    // A length past the end leaves the string as it is.
    mixed.Truncate(9);
    EXPECT_EQ(Bytes(mixed), "AB");
    mixed.SetLength(4);
    EXPECT_EQ(mixed.Length(), 4u);
    EXPECT_EQ(mixed.CStr()[4], 0);
}

TEST(XString, FormattingAndNumbers) {
    XString s("old");
    // With room 0 the result is empty, not the formatted number.
    s.Format(0, "%d", 12);
    EXPECT_EQ(Bytes(s), "");
    s.Format(20, "%d-%s", 12, "ab");
    EXPECT_EQ(Bytes(s), "12-ab");
    s.Format(4, "%s", "longer than the room");  // never cut, never written past
    EXPECT_EQ(Bytes(s), "longer than the room");

    struct Case { const char* text; bool digits; bool number; };
    // An empty text counts as both; a single point is allowed, but a sign, an exponent or a second
    // point is not.
    const Case cases[] = {
        {"", true, true}, {".", false, true}, {"123", true, true}, {"12.5", false, true},
        {"1.2.3", false, false}, {"-1", false, false}, {"1e5", false, false}, {"\xB2", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XString(c.text).IsDigits(), c.digits) << c.text;
        EXPECT_EQ(XString(c.text).IsNumber(), c.number) << c.text;
        EXPECT_EQ(XIsDigits(c.text), c.digits) << c.text;
        EXPECT_EQ(XIsNumber(c.text), c.number) << c.text;
    }
    // Leading spaces are skipped and reading stops at the first non-digit.
    EXPECT_EQ(XString(" 42abc").ToInt(), 42);
    EXPECT_DOUBLE_EQ(XString("2.25").ToDouble(), 2.25);
    EXPECT_FLOAT_EQ(XString("2.25").ToFloat(), 2.25f);
}

TEST(XString, ConvertsThroughWindows1252) {
    XString s("caf\xE9 \x80");
    char16_t buffer[8];
    // The six characters and the NUL need 7 units, so 8 is enough and 6 is not.
    s.WinToWChar(buffer, 8);
    EXPECT_EQ(std::u16string(buffer), u"caf\u00E9 \u20AC");
    try {
        s.WinToWChar(buffer, 6);  // no room for the NUL
        FAIL();
    } catch (XException& e) {
        EXPECT_STREQ(e.what(), "XString::WinToWChar error");
        EXPECT_EQ(e.Code(), static_cast<uint32_t>(ERANGE));
    }

    struct Case { const char16_t* text; int length; const char* expected; };
    // A length of 3 takes only the first three units; -1 reads up to the NUL.
    const Case cases[] = {
        {u"caf\u00E9 \u20AC", -1, "caf\xE9 \x80"},
        {u"abcdef", 3, "abc"},
        {u"e\u0301t\u00E9", -1, "\xE9t\xE9"},      // composed where the code page has it
        {u"q\u0301", -1, "q?"},                     // no composed form: separate characters
        {u"\u0416\U0001F600!", -1, "?" "?!"},          // no byte: one '?' per character
        {nullptr, -1, ""},
    };
    for (const Case& c : cases) {
        // Starting from "previous" shows that the old content is replaced, and that a null input
        // leaves it empty.
        XString out("previous");
        out.WCharToWin(c.text, c.length, XString::kAnsiCodePage);
        EXPECT_EQ(Bytes(out), c.expected);
    }
    XString out;
    out.WCharToWin(u"\u00FC", -1, XString::kWindows1252);
    EXPECT_EQ(Bytes(out), "\xFC");
}
