#include <gtest/gtest.h>

#include <string>

#include "XVersion.h"

TEST(XVersion, PacksAndPrints) {
    struct Case { const char* text; uint32_t packed; const char* four; };
    const Case cases[] = {
        {"7.5.0", (7u << 27) + (5u << 22), "7.5.0.0"},
        {"", 0, "0.0.0.0"},
        {"1.33", (1u << 27) + (1u << 22), "1.1.0.0"},       // the second part keeps its five bits
        {"1.2.3.4.5", (1u << 27) + (2u << 22) + (3u << 16) + 4, "1.2.3.4"},
        {"2..x7.65535", (2u << 27) + 65535, "2.0.0.65535"}, // empty and non-digit parts are 0
        {"1.0.0.65536", (1u << 27) + (1u << 16), "1.0.1.0"}, // a wide fourth part runs into the third
        {"31.31.63.65535", 0xFFFFFFFFu, "31.31.63.65535"},
    };
    for (const Case& c : cases) {
        XVersion v(c.text);
        EXPECT_EQ(v.Packed(), c.packed) << c.text;
        EXPECT_EQ(std::string(v.ToString(4).CStr()), c.four) << c.text;
    }
    XVersion v("7.5.0");
    EXPECT_EQ(std::string(v.ToString(3).CStr()), "7.5.0");
    EXPECT_EQ(std::string(v.ToString(1).CStr()), "7");
    EXPECT_EQ(std::string(v.ToString(0).CStr()), "");
    EXPECT_TRUE(v != XVersion());
    EXPECT_FALSE(XVersion("") != XVersion());
    EXPECT_GT(XVersion("7.10").Packed(), XVersion("7.9.9").Packed());  // compared as plain words
}
