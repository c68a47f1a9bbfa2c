/*
 * These tests exercise XXmlFile as a line-based writer and reader on a file in a cfg subfolder of
 * the per-test temp folder. Writing goes Begin with the root, then StartElement, WriteAttribute
 * and FinishTag per element, then End; each call sequence rewrites the whole file. Reading goes
 * Open with the expected root, then NextElement and NextAttribute until they return false, with
 * SkipLine after each element, then Close. ReadBack flattens one read into a string so whole files
 * compare in one check.
 */
#include <gtest/gtest.h>

#include <string>

#include "FileTestSupport.h"
#include "XXmlFile.h"

class XXmlFileTest : public TempFolderTest {
protected:
    // The cfg folder does not exist at the start of a test, so writing and opening both have to
    // create it.
    XFileSpec File() const { return XFileSpec(Path("cfg/SchoolConfig.xml").c_str()); }

    // Every element with its attributes, as "Name(a=v,b=w)".
    std::string ReadBack(const char* root) {
        XXmlFile xml;
        // Open fails when the first element does not match the given root, and Close is still
        // called so the file is released.
        if (!xml.Open(File(), XString(root))) {
            xml.Close();
            return "<no root>";
        }
        std::string out;
        XString element, name, value;
        while (xml.NextElement(element)) {
            out += std::string(element.CStr()) + "(";
            while (xml.NextAttribute(name, value)) {
                out += std::string(name.CStr()) + "=" + value.CStr() + ",";
            }
            out += ")";
            // The reader works a line at a time, so skipping the line is what reaches the next
            // element; anything else on the same line is lost.
            xml.SkipLine();
        }
        xml.Close();
        return out;
    }
};

TEST_F(XXmlFileTest, WritesTheGoldenLinesAndReadsThemBack) {
    XXmlFile xml;
    xml.Begin(File(), XString("SchoolConfig"));  // the folder is created too
    xml.StartElement(XString("LastDistrict"));
    xml.WriteAttribute(XString("LastDistrictValue"), XString("042"));
    // FinishTag(true) ends the element as self-closing "/>", as the expected text below shows.
    xml.FinishTag(true);
    xml.End(XString("SchoolConfig"));
    EXPECT_EQ(ReadAll(Path("cfg/SchoolConfig.xml")),
              ReadAll(KORVATH_SOURCE_DIR "/tests/foundation/golden/one-element.xml"));

    // A second attribute, a value with a space; the file is replaced.
    xml.Begin(File(), XString("SchoolConfig"));
    xml.StartElement(XString("LastDistrict"));
    xml.WriteAttribute(XString("LastDistrictValue"), XString("042"));
    xml.WriteAttribute(XString("Second"), XString("a b"));
    xml.FinishTag(true);
    xml.End(XString("SchoolConfig"));
    EXPECT_EQ(ReadAll(Path("cfg/SchoolConfig.xml")),
              "<SchoolConfig>\r\n<LastDistrict LastDistrictValue=\"042\" Second=\"a b\"/>\r\n</SchoolConfig>\r\n");

    EXPECT_EQ(ReadBack("SchoolConfig"), "LastDistrict(LastDistrictValue=042,Second=a b,)");
    EXPECT_EQ(ReadBack("schoolconfig"), "<no root>");  // the root name is matched exactly
    // With an empty root name the root element itself is read back as the first element, with no
    // attributes.
    EXPECT_EQ(ReadBack(""), "SchoolConfig()LastDistrict(LastDistrictValue=042,Second=a b,)");
}

TEST_F(XXmlFileTest, SpecialCharactersSurviveARoundTrip) {
    const char* values[] = {
        "a&b", "<tag>", "say \"hi\"", "&lt; stays literal", "C:/Data & Co/\"x\"/", "",
    };
    XXmlFile xml;
    xml.Begin(File(), XString("R"));
    for (const char* value : values) {
        xml.StartElement(XString("E"));
        xml.WriteAttribute(XString("V"), XString(value));
        xml.FinishTag(true);
    }
    xml.End(XString("R"));
    std::string text = ReadAll(Path("cfg/SchoolConfig.xml"));
    // &, <, > and " are escaped on write, and a ready-made "&lt;" has its ampersand escaped again,
    // so it reads back as literal text.
    EXPECT_NE(text.find("<E V=\"a&amp;b\"/>\r\n<E V=\"&lt;tag&gt;\"/>\r\n<E V=\"say &quot;hi&quot;\"/>\r\n"
                        "<E V=\"&amp;lt; stays literal\"/>\r\n"),
              std::string::npos)
        << text;

    XXmlFile reader;
    ASSERT_TRUE(reader.Open(File(), XString("R")));
    XString element, name, value;
    for (const char* expected : values) {
        ASSERT_TRUE(reader.NextElement(element));
        ASSERT_TRUE(reader.NextAttribute(name, value));
        EXPECT_STREQ(value.CStr(), expected);
        // Each element here carries exactly one attribute, so a second NextAttribute must report
        // none.
        EXPECT_FALSE(reader.NextAttribute(name, value));
        reader.SkipLine();
    }
    EXPECT_FALSE(reader.NextElement(element));
}

TEST_F(XXmlFileTest, ReadsWhatOtherHandsLeft) {
    std::filesystem::create_directories(Path("cfg"));
    // A declaration and a blank line before the root; an indented element; a
    // second element on one line is not seen; a closing tag is passed over.
    WriteAll(Path("cfg/SchoolConfig.xml"),
             "<?xml version=\"1.0\"?>\r\n\r\n<SchoolConfig>\r\n"
             "   <A AV=\"1\"/>\r\n"
             "<B BV=\"2\"/><C CV=\"3\"/>\r\n"
             "<D DV=\"4\"></D>\r\n"
             "<E EV=\"5\"/>\n"
             "</SchoolConfig>\r\n");
    // The declaration and blank line are skipped, leading spaces are allowed, C shares B's line
    // and is lost, D's closing tag is passed over, and E's bare LF ending still reads.
    EXPECT_EQ(ReadBack("SchoolConfig"), "A(AV=1,)B(BV=2,)D(DV=4,)E(EV=5,)");
}

TEST_F(XXmlFileTest, AMissingFileIsCreatedEmptyAndHasNoRoot) {
    // Opening a missing file creates it empty, and an empty file has no root.
    EXPECT_EQ(ReadBack("SchoolConfig"), "<no root>");
    EXPECT_TRUE(IsThere(Path("cfg/SchoolConfig.xml")));
    EXPECT_EQ(ReadAll(Path("cfg/SchoolConfig.xml")), "");
}
