/*
 * Checks the Windows code-page conversions: every non-zero byte survives UTF-16 and UTF-8 round
 * trips, and characters outside the code page become a question mark.
 */
#include <gtest/gtest.h>

#include "XCodePage.h"

TEST(XCodePage, RoundTripsEveryByte) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(XCodePage::Utf16ToWin(XCodePage::WinToUtf16(all)), all);
    EXPECT_EQ(XCodePage::Utf8ToWin(XCodePage::WinToUtf8(all)), all);
}

TEST(XCodePage, MapsTheWindowsRangeAndReplacesTheRest) {
    EXPECT_EQ(XCodePage::WinToUtf8("\x80\xE9"), "\xE2\x82\xAC\xC3\xA9");  // euro, e-acute
    EXPECT_EQ(XCodePage::Utf8ToWin("\xE2\x80\x9C" "a\xE2\x80\x9D"), "\x93" "a\x94");
    // Cyrillic, a character beyond the BMP, a broken and a truncated sequence.
    EXPECT_EQ(XCodePage::Utf8ToWin("\xD0\x96|\xF0\x9F\x98\x80|\xC3(|\xE2\x82"), "?|?|?(|?");
    bool mapped = true;
    // mapped starts true, so the EXPECT_FALSE below shows that FromUtf16 itself cleared it for a
    // character it could not map.
    EXPECT_EQ(XCodePage::FromUtf16(u'\u0416', &mapped), '?');
    EXPECT_FALSE(mapped);
}
