#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "XTextFile.h"

class XTextFileTest : public TempFolderTest {
protected:
    // Reads tokens with the given delimiters until one call gives false; each
    // token is shown as it was read, a false result as "|".
    std::string Tokens(const std::string& content, const char* delimiters) {
        WriteAll(Path("in.txt"), content);
        XTextFile file(' ', XString("\""), XString("\""));
        file.Open(XFileSpec(Path("in.txt").c_str()));
        std::string out;
        XString token;
        while (file.ReadToken(delimiters, token, nullptr)) {
            out += "[" + std::string(token.CStr(), token.Length()) + "]";
        }
        return out;
    }
};

TEST_F(XTextFileTest, FieldsAreWrittenAsTheyAreWithCrLfLineEnds) {
    XTextFile file('\t', XString(), XString());
    file.Open(XFileSpec(Path("t.grt").c_str()), kXFileWrite, false);
    for (const char* field : {"a", "", "c"}) file.WriteField(XString(field));
    file.EndLine();
    file.WriteField(XString("x\ty \"q\""));  // no quoting, no escaping
    file.WriteField(XString(""));
    file.EndLine();
    file.Close();
    EXPECT_EQ(ReadAll(Path("t.grt")), "a\t\tc\r\nx\ty \"q\"\t\r\n");
}

TEST_F(XTextFileTest, ReadTokenCases) {
    using namespace std::string_literals;
    struct {
        std::string content;
        const char* delimiters;
        const char* tokens;
    } cases[] = {
        {"a,b,,c"s, ",", "[a][b][][c]"},
        {"   lead,  x"s, ",", "[lead][x]"},                 // leading spaces skipped
        {"a b"s, " ", "[a][b]"},                            // ... unless space delimits
        {"\"x, y\",z"s, ",", "[x, y][z]"},                  // delimiters inside quotes
        {"\"say \"\"hi\"\"\""s, ",", "[say hi]"},           // a doubled quote adds nothing
        {"ab\"cd\"ef,g"s, ",", "[abcdef][g]"},              // quotes open mid-token
        {"a\x01\x1F\xFF" "b\tc,d"s, ",", "[ab\tc][d]"},     // controls and 0xFF dropped
        {"\"open\r\nnext"s, ",", "[open]"},                 // a line end ends a quoted part
        {"a\0b"s, ",", "[a][b]"},                           // NUL ends a token
        {""s, ",", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tokens(c.content, c.delimiters), c.tokens) << c.content;
    }
    std::string longToken(1000, 'x');
    EXPECT_EQ(Tokens(longToken + "," + longToken, ","), "[" + longToken + "][" + longToken + "]");
}

TEST_F(XTextFileTest, LineEndsOfEveryStyle) {
    // CR LF, LF alone and CR alone each end a line; blank lines go with them.
    WriteAll(Path("in.txt"), "a,b\r\nc\nd\re\r\n\r\n\n\rf");
    XTextFile file(' ', XString("\""), XString("\""));
    file.Open(XFileSpec(Path("in.txt").c_str()));
    std::string out;
    XString token;
    char last = 0;
    for (int line = 0; line < 6; ++line) {
        while (file.ReadToken(",", token, &last)) {
            out += std::string(token.CStr()) + ";";
        }
        out += "|";
        file.ReadLineEnd();
    }
    EXPECT_EQ(out, "a;b;|c;|d;|e;|f;||");

    // A token running into a line end ends there; the next read stands at the
    // line end (false, the line end left unread) until it is consumed.
    WriteAll(Path("in2.txt"), "name=\"x y\"\r\nnext line, two\r\nthird");
    XTextFile reader(' ', XString("\""), XString("\""));
    reader.Open(XFileSpec(Path("in2.txt").c_str()));
    ASSERT_TRUE(reader.ReadToken("=", token, &last));
    EXPECT_STREQ(token.CStr(), "name");
    EXPECT_EQ(last, '=');
    ASSERT_TRUE(reader.ReadToken(" />", token, &last));
    EXPECT_STREQ(token.CStr(), "x y");
    EXPECT_FALSE(reader.ReadToken(" />", token, &last));
    EXPECT_FALSE(reader.ReadToken(" />", token, &last));
    EXPECT_EQ(last, '\r');
    reader.SkipLine();  // on a line end: only the line end goes
    reader.SkipSpaces();
    ASSERT_TRUE(reader.ReadToken(",", token, &last));
    EXPECT_STREQ(token.CStr(), "next line");
    reader.SkipLine();
    ASSERT_TRUE(reader.ReadToken(",", token, &last));
    EXPECT_STREQ(token.CStr(), "third");
    EXPECT_FALSE(reader.ReadToken(",", token, &last));  // end of the file
    EXPECT_STREQ(token.CStr(), "third");                // out unchanged
}
