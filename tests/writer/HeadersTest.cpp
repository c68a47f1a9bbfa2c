// Header blocks and custom-field definitions.
#include "SISExpCustomField.h"
#include "SISExpCustomFieldList.h"
#include "SISExpHeader.h"
#include "WriterTestSupport.h"
#include "XFile.h"

using namespace writertest;

namespace {

class HeadersTest : public WriterTest {
protected:
    // Written opens out.txt, hands the open XFile to the lambda and closes it before reading the
    // bytes back, so everything written is on disk when read. Every call reuses the same file, so
    // the empty expectation after a full block depends on each reopen starting the file empty.
    template <class WriteFn>
    std::string Written(WriteFn write) {
        XFile file;
        file.Open(XFileSpec(PathOf("out.txt").c_str()), kXFileWrite, false);
        write(&file);
        file.Close();
        return ReadBytes(PathOf("out.txt"));
    }
};

TEST_F(HeadersTest, HeaderBlocks) {
    // With two fields the block is the comment line, the field names joined by a TAB, the
    // #safeinclude line naming the file, a "*" line and a blank line, all ending in CRLF.
    SISExpHeader safe("Student Demographics", "Students.grt", true);
    safe.AddField("StdKey");
    safe.AddField("StdLastName");
    EXPECT_EQ("// Student Demographics\r\nStdKey\tStdLastName\r\n#safeinclude \"Students.grt\"\r\n*\r\n\r\n",
              Written([&](XFile* f) { safe.WriteBlock(f); }));

    // A header given no fields writes no block at all, yet WriteComment still writes its comment
    // line and a blank line.
    SISExpHeader empty("Photos", "Photos.grt", false);
    EXPECT_EQ("", Written([&](XFile* f) { empty.WriteBlock(f); }));
    EXPECT_EQ("// Photos\r\n\r\n", Written([&](XFile* f) { empty.WriteComment(f); }));
}

TEST_F(HeadersTest, CustomFieldsKeepTheFirstDefinitionOfAName) {
    SISExpCustomFieldList list;
    // AddUnique returns null when the name is already held, and the name comparison is
    // case-sensitive. So the second "Birthplace" is refused while "BIRTHPLACE" is kept, and the
    // inner quotes of the first label are dropped when it is written.
    EXPECT_NE(nullptr, list.AddUnique("Birthplace", "Say \"Hi\"", "#custombasicfield", "noformat"));
    EXPECT_EQ(nullptr, list.AddUnique("Birthplace", "Other", "#customcomfield", "email"));
    EXPECT_NE(nullptr, list.AddUnique("BIRTHPLACE", "Upper", "#customcomfield", "phone"));
    EXPECT_EQ("#custombasicfield \"Birthplace\" \"Say Hi\" \"noformat\"\r\n"
              "#customcomfield \"BIRTHPLACE\" \"Upper\" \"phone\"\r\n",
              Written([&](XFile* f) { list.WriteFields(f); }));
}

}  // namespace
