// SchoolConfig.xml: the fourteen settings written, read back whole and read
// one at a time.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "SchoolConfigSetting.h"
#include "SchoolConfigXml.h"
#include "WriterTestSupport.h"
#include "XException.h"

using namespace writertest;

namespace {

// The golden file's values, by setting.
const char* const kValues[kSchoolConfigItemCount] = {
    "/srv/wexmoor/global/", "7", "2.1.0.0", "Korvath SIS", "042", "", "", "101", "", "", "14", "",
    "02-Sep-2012", "02-Sep-2012 9:05:07"};

// Each test gets a settings vector ordered by CompareSchoolConfigSettings. TearDown passes that
// vector to DeleteSchoolConfigSettings before the base teardown runs.
class SchoolConfigTest : public WriterTest {
protected:
    void TearDown() override {
        DeleteSchoolConfigSettings(&settings);
        WriterTest::TearDown();
    }

    std::string ConfigPath() const { return PathOf("SchoolConfig.xml"); }
    // Wraps the given element lines in a SchoolConfig root, with CRLF endings like the ones the
    // writer produces.
    void WriteConfig(const std::string& elementLines) {
        WriteBytes(ConfigPath(), "<SchoolConfig>\r\n" + elementLines + "</SchoolConfig>\r\n");
    }

    XVector<SchoolConfigSetting> settings{5, CompareSchoolConfigSettings};
};

TEST_F(SchoolConfigTest, WritesTheSettingsInElementOrderAndReadsThemBack) {
    // Put in reverse order: the vector sorts them, and a second put replaces.
    for (int i = kSchoolConfigItemCount - 1; i >= 0; --i)
        PutSchoolConfigSetting(&settings, MakeSchoolConfigSetting(SchoolConfigItem(i), "first"));
    // The second pass puts the same fourteen items again with the real values. The count staying
    // at 14 shows that a put replaces a held setting rather than adding a second one.
    for (int i = kSchoolConfigItemCount - 1; i >= 0; --i)
        PutSchoolConfigSetting(&settings, MakeSchoolConfigSetting(SchoolConfigItem(i), kValues[i]));
    ASSERT_EQ(14u, settings.Count());

    WriteSchoolConfigXml(FolderSpec(), &settings);
    EXPECT_EQ(Golden("SchoolConfig.xml"), ReadBytes(ConfigPath()));
    EXPECT_FALSE(FileExists(ConfigPath() + ".tmp"));

    // The file is read back into the same, already full vector. The count staying at 14 and the
    // values matching show that reading replaces the held settings.
    ReadSchoolConfigXml(FolderSpec(), &settings);
    ASSERT_EQ(14u, settings.Count());
    // After sorting, At(i) holds item i, so the element, the attribute and the value can be
    // checked against GetSchoolConfigName and kValues by index.
    for (int i = 0; i < kSchoolConfigItemCount; ++i) {
        const SchoolConfigName& name = GetSchoolConfigName(SchoolConfigItem(i));
        EXPECT_EQ(XString(name.element), settings.At(i)->GetElement());
        EXPECT_EQ(XString(name.attribute), settings.At(i)->GetAttribute());
        EXPECT_EQ(XString(kValues[i]), settings.At(i)->GetValue());
    }
}

TEST_F(SchoolConfigTest, WritesOnlyTheSettingsHeld) {
    PutSchoolConfigSetting(&settings, MakeSISSetting("Korvath"));
    PutSchoolConfigSetting(&settings, MakeOverlapInDaysSetting(""));
    WriteSchoolConfigXml(FolderSpec(), &settings);
    // OverlapInDays is written before SIS even though SIS was put first: the output follows the
    // vector's sorted order.
    EXPECT_EQ("<SchoolConfig>\r\n<OverlapInDays OverlapValue=\"\"/>\r\n<SIS SISValue=\"Korvath\"/>\r\n"
              "</SchoolConfig>\r\n",
              ReadBytes(ConfigPath()));
}

TEST_F(SchoolConfigTest, AFailedWriteKeepsTheRecordedFile) {
    WriteConfig("<LastDistrict LastDistrictValue=\"042\"/>\r\n");
    const std::string recorded = ReadBytes(ConfigPath());
    // A directory standing at the .tmp name means the temporary file cannot be created. The write
    // then throws before the recorded file is touched.
    ASSERT_EQ(0, mkdir((ConfigPath() + ".tmp").c_str(), 0755));  // the new file cannot be made
    PutSchoolConfigSetting(&settings, MakeLastDistrictSetting("043"));

    EXPECT_THROW(WriteSchoolConfigXml(FolderSpec(), &settings), XException);
    EXPECT_EQ(recorded, ReadBytes(ConfigPath()));
}

// Links or FIFOs planted in the GRX folder: the temporary file is made new (a
// link there is never written through), the record replaces whatever stood at
// its name, and a record that is no regular file is refused at once, not waited on.
TEST_F(SchoolConfigTest, NothingPlantedInTheFolderIsWrittenThroughOrWaitedOn) {
    WriteBytes(PathOf("victim"), "victim");
    // Links stand at both the temporary name and the record's name. The write must go through
    // neither of them, and it must leave a regular file at the record's name.
    ASSERT_EQ(0, symlink(PathOf("victim").c_str(), (ConfigPath() + ".tmp").c_str()));
    ASSERT_EQ(0, symlink(PathOf("victim").c_str(), ConfigPath().c_str()));
    PutSchoolConfigSetting(&settings, MakeSISSetting("new"));

    WriteSchoolConfigXml(FolderSpec(), &settings);

    EXPECT_EQ("victim", ReadBytes(PathOf("victim")));
    struct stat info;
    ASSERT_EQ(0, lstat(ConfigPath().c_str(), &info));
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ("<SchoolConfig>\r\n<SIS SISValue=\"new\"/>\r\n</SchoolConfig>\r\n", ReadBytes(ConfigPath()));
    EXPECT_FALSE(FileExists(ConfigPath() + ".tmp"));

    // A record that is a FIFO or a link: reading it fails at once with a clear text.
    for (bool fifo : {true, false}) {
        unlink(ConfigPath().c_str());
        ASSERT_EQ(0, fifo ? mkfifo(ConfigPath().c_str(), 0600) : symlink(PathOf("victim").c_str(), ConfigPath().c_str()));
        const std::string expected = "Not a regular file: " + ConfigPath();
        // The read runs in a forked child, so a reader blocked on the FIFO hangs only the child.
        // The exit code tells the outcome: 0 means the expected message, 2 means some other
        // message, and 1 means nothing was thrown.
        const pid_t child = fork();
        if (child == 0) {
            XVector<SchoolConfigSetting> read{5, CompareSchoolConfigSettings};
            try {
                ReadSchoolConfigXml(FolderSpec(), &read);
            } catch (XException& e) {
                _exit(expected == e.what() ? 0 : 2);
            }
            _exit(1);
        }
        int status = -1;
        // The parent polls without blocking, up to 1000 times with 10 ms sleeps, which is about 10
        // seconds, before treating the child as stuck.
        for (int waited = 0; waited < 1000 && waitpid(child, &status, WNOHANG) == 0; ++waited) usleep(10000);
        // A child still running is killed and then reaped with a blocking wait, so no zombie is
        // left. The case is failed and the loop goes on to the next kind.
        if (waitpid(child, &status, WNOHANG) == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << (fifo ? "a FIFO" : "a link") << " kept the reader waiting";
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << (fifo ? "a FIFO" : "a link");
    }
    EXPECT_EQ("victim", ReadBytes(PathOf("victim")));
}

// The record is found in any letter case. The existing schoolconfig.xml is rewritten in place, and
// no second file named SchoolConfig.xml is created beside it.
TEST_F(SchoolConfigTest, AFileInOtherLetterCaseIsTheOneRewritten) {
    WriteBytes(PathOf("schoolconfig.xml"), "<SchoolConfig>\r\n<SIS SISValue=\"old\"/>\r\n</SchoolConfig>\r\n");
    PutSchoolConfigSetting(&settings, MakeSISSetting("new"));

    WriteSchoolConfigXml(FolderSpec(), &settings);

    EXPECT_EQ("<SchoolConfig>\r\n<SIS SISValue=\"new\"/>\r\n</SchoolConfig>\r\n", ReadBytes(PathOf("schoolconfig.xml")));
    EXPECT_FALSE(FileExists(ConfigPath()));
}

// An element counts only when its name matches exactly and the expected attribute comes first. The
// whole-file read keeps the last matching element of each setting, while the single reader
// ReadOverlapInDays returns the first.
TEST_F(SchoolConfigTest, RepeatedAndForeignElements) {
    WriteConfig(
        "<LastDistrict LastDistrictValue=\"041\"/>\r\n"
        "<OverlapInDays OverlapValue=\"10\"/>\r\n"
        "<UpdateDate UpdateDateValue=\"01-Sep-2012\"/>\r\n"
        "<lastdistrict LastDistrictValue=\"043\"/>\r\n"        // other case: ignored
        "<LastDistrict Value=\"044\"/>\r\n"                    // other attribute: ignored
        "<LastDistrict Other=\"x\" LastDistrictValue=\"045\"/>\r\n"  // not first: ignored
        "<LastDistrict LastDistrictValue=\"042\"/>\r\n"
        "<OverlapInDays OverlapValue=\"20\"/>\r\n"
        "<UpdateDate UpdateDateValue=\"03-Sep-2012\"/>\r\n");

    ReadSchoolConfigXml(FolderSpec(), &settings);
    ASSERT_EQ(3u, settings.Count());
    // Index 0 is LastDistrict, 1 is OverlapInDays and 2 is UpdateDate, following the vector's sort
    // order rather than the order in the file.
    EXPECT_EQ(XString("042"), settings.At(0)->GetValue());  // the later one
    EXPECT_EQ(XString("20"), settings.At(1)->GetValue());
    EXPECT_EQ(XString("03-Sep-2012"), settings.At(2)->GetValue());

    EXPECT_EQ(XString("10"), ReadOverlapInDays(FolderSpec()));  // the first one
    EXPECT_EQ(XDate().SetYMD(2012, 9, 3), ReadUpdateDate(FolderSpec()));
}

TEST_F(SchoolConfigTest, SingleReadersConvertTheirValues) {
    struct Case {
        const char* dateValue;
        const char* dateTimeValue;
        XDateTime expectedDate;
        XDateTime expectedDateTime;
    };
    const XDate sep3 = XDate().SetYMD(2012, 9, 3);
    // Only the dd-Mon-yyyy form parses. "9:05:07" becomes (9*3600 + 5*60 + 7)*1000 = 32,707,000
    // ms. An ISO date and an empty date-time both read as null.
    const Case cases[] = {
        {"03-Sep-2012", "03-Sep-2012 9:05:07", XDateTime(sep3), XDateTime(sep3, XTime((9 * 3600 + 5 * 60 + 7) * 1000))},
        {"2012-09-03", "", XDateTime(), XDateTime()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dateValue);
        WriteConfig(std::string("<UpdateDate UpdateDateValue=\"") + c.dateValue + "\"/>\r\n" +
                    "<UpdateDateTime UpdateDateTimeValue=\"" + c.dateTimeValue + "\"/>\r\n" +
                    "<GlobalFolder GlobalFolderValue=\"/srv/global\"/>\r\n");
        EXPECT_EQ(c.expectedDate.date, ReadUpdateDate(FolderSpec()));
        XDateTime dateTime = ReadUpdateDateTime(FolderSpec());
        EXPECT_EQ(c.expectedDateTime.date, dateTime.date);
        EXPECT_EQ(c.expectedDateTime.time.Milliseconds(), dateTime.time.Milliseconds());
        EXPECT_STREQ("/srv/global", ReadGlobalFolder(FolderSpec()).GetPath());
    }
}

// With no file present, each single reader returns a null or empty value. The first read leaves an
// empty SchoolConfig.xml behind, and the whole read adds no settings.
TEST_F(SchoolConfigTest, AMissingFileReadsAsNothingRecorded) {
    EXPECT_TRUE(ReadUpdateDate(FolderSpec()).IsNull());
    EXPECT_TRUE(FileExists(ConfigPath()));  // opening for reading leaves it empty
    EXPECT_EQ("", ReadBytes(ConfigPath()));
    EXPECT_TRUE(ReadUpdateDateTime(FolderSpec()).IsNull());
    EXPECT_EQ(XString(), ReadOverlapInDays(FolderSpec()));
    EXPECT_TRUE(ReadGlobalFolder(FolderSpec()).IsEmpty());
    ReadSchoolConfigXml(FolderSpec(), &settings);
    EXPECT_EQ(0u, settings.Count());

    // Elements under a root other than SchoolConfig are not read, even when their names match.
    WriteBytes(ConfigPath(), "<Other>\r\n<SIS SISValue=\"x\"/>\r\n</Other>\r\n");
    ReadSchoolConfigXml(FolderSpec(), &settings);
    EXPECT_EQ(0u, settings.Count());
}

// A GlobalFolder value that is not an absolute path makes ReadGlobalFolder throw instead of
// returning it.
TEST_F(SchoolConfigTest, ARelativeGlobalFolderThrows) {
    WriteConfig("<GlobalFolder GlobalFolderValue=\"./global\"/>\r\n");
    EXPECT_THROW(ReadGlobalFolder(FolderSpec()), XException);
}

}  // namespace
