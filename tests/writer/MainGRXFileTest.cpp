// The main import file: banner, pragmas, custom fields and header blocks.
#include "CustomFieldType.h"
#include "ExpEngine.h"
#include "MemorySource.h"
#include "WriterTestSupport.h"
#include "XFile.h"

using namespace writertest;

namespace {

// A fixed clock reading, installed as XClock::Now just before FinishImport, so the times in the
// written file match the golden copy on every run.
XClock::Reading Finish() { return {2013, 10, 1, 14, 0, 9, 0}; }

ParamMap AppInfo(const QString& shortName = QStringLiteral("Korvath")) {
    ParamMap params;
    params["appTitle_"] = QStringLiteral("Halvane Data Extractor for Korvath");
    params["appType_"] = QStringLiteral("Data Extractor");
    params["appVersion_"] = QStringLiteral("2.1.0.0");
    params["appBuildDate_"] = QStringLiteral("Oct  1 2013 13:46:07");
    params["appAlias_"] = QStringLiteral("Korvath_DE");
    params["appShortName_"] = shortName;
    return params;
}

class MainGRXFileTest : public WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        // ASSERT stops the test here if SetGRXFolder refuses the temporary folder, since every
        // later write would go nowhere.
        ASSERT_TRUE(source.SetGRXFolder(QString::fromStdString(Folder())));
        source.SetParams(AppInfo());
    }

    // The settings the extraction engine gives the writer.
    void EngineSettings() {
        // These values mirror what ExpEngine sets for itself (see TheEngineSetsItsPragmas):
        // gradesdontcreatesections, termsarebins, maxexpectedtimeslots "50" and minversion
        // "7.5.0".
        source.gradesDontCreateSections = true;
        source.termsAreBins = true;
        source.minimumVersion = XVersion("7.5.0");
        source.maxExpectedTimeSlots = 50;
    }

    // The pragma block alone, as written into a scratch file.
    std::string PragmaBlock() {
        XFile file;
        file.Open(XFileSpec(PathOf("pragmas.txt").c_str()), kXFileWrite, false);
        source.WritePragmaBlock(&file);
        file.Close();
        return ReadBytes(PathOf("pragmas.txt"));
    }

    MemorySource source;
};

// The staff table defines "Birthplace" again, which the students already defined. Under the
// first-definition rule only the students' basic field is written. "birthplace" differs only in
// case, so it gets a definition of its own.
TEST_F(MainGRXFileTest, WritesBannerPragmasCustomFieldsAndHeaderBlocks) {
    EngineSettings();
    source.StartImport();
    source.BeginTable("Student Demographics", "Students.grt", false);
    source.AddField("StdKey");
    source.AddField("StdLastName", "Birthplace", "Birthplace", CustomFieldType::kBasic, CustomFieldFormat::kNone);
    source.AddField(nullptr, "Say", "Say \"Hi\"", CustomFieldType::kBasic, CustomFieldFormat::kNone);
    source.EndTable();
    source.BeginTable("Lookup Codes", "Codes.grt", false);  // hidden columns only: no block
    source.EndTable();
    source.BeginTable("Staff Demographics", "Staff.grt", false);
    source.AddField("StfKey", "Birthplace", "Place of birth", CustomFieldType::kContact, CustomFieldFormat::kPhone);
    source.AddField(nullptr, "birthplace", "Birth place", CustomFieldType::kContact, CustomFieldFormat::kEmail);
    source.EndTable();
    // The clock is replaced after the tables are built but before FinishImport, which writes the
    // banner and the timing section.
    XClock::Now = Finish;

    source.FinishImport();

    EXPECT_EQ(Golden("Korvath.GRX"), ReadBytes(PathOf("Korvath.GRX")));
    // After a successful finish the main file has replaced any earlier one, and no .tmp is left
    // beside it.
    EXPECT_FALSE(FileExists(PathOf("Korvath.GRX.tmp")));
}

// Here BeginTable has no EndTable and no fields, so both the custom-field section and the header
// section come out with only their headings.
TEST_F(MainGRXFileTest, ARunWithoutVisibleTablesHasNoBlocksAndAnEmptyShortNameGivesDotGRX) {
    source.SetParams(AppInfo(QString()));
    source.StartImport();
    source.BeginTable("Lookup Codes", "Codes.grt", false);

    source.FinishImport();

    std::string text = ReadBytes(PathOf(".GRX"));
    // A rule of 91 slashes separates sections. Between the custom-field heading and that rule
    // there are only blank lines, and the Timing heading follows the empty header section
    // directly.
    std::string sections = "// Custom Fields \r\n//\r\n\r\n\r\n" + std::string(91, '/') +
                           "\r\n// Import Files and Headers\r\n//\r\n\r\n//  Timing \r\n";
    EXPECT_NE(std::string::npos, text.find(sections)) << text;
}

TEST_F(MainGRXFileTest, PragmaBlockFollowsTheSettings) {
    // Writer defaults: only the unconditional pragmas and attendancedoesntcreatedates.
    EXPECT_EQ("#pragma creator \"Korvath_DE\" \"2.1.0.0\"\r\n\r\n"
              "#pragma exportdate \"10/01/2013\"\r\n\r\n"
              "#pragma dateformat \"mm/dd/yyyy\"\r\n\r\n"
              "#pragma timeformat \"HH:NN:SS AA\"\r\n\r\n"
              "#pragma datetimeformat \"mm/dd/yyyy HH:NN:SS AA\"\r\n\r\n"
              "#pragma attendancedoesntcreatedates\r\n\r\n",
              PragmaBlock());

    // Every optional pragma, in the fixed order; a SIS name becomes the creator.
    source.sisName = "Korvath SIS";
    source.exportSource = "District";
    source.verify = true;
    source.schoolName = "North High";
    source.nameFormat = "LFM";
    source.gradesDontCreateSections = true;
    source.attendanceDoesntCreateDates = false;
    source.termsAreBins = true;
    source.maxExpectedTimeSlots = 1;
    source.maxExpectedDays = 2;
    source.maxExpectedPeriods = 3;
    source.maxExpectedTerms = 4;
    source.maxExpectedBins = 5;
    source.quotes = "\"";
    source.showInfo = true;
    source.minimumVersion = XVersion("7.5.0");
    // The written order is fixed by the writer, not by the order of the assignments above. For
    // example, maxexpectedterms comes before maxexpectedperiods. The quotes value is written bare,
    // with no surrounding quotes.
    EXPECT_EQ("#pragma creator \"Korvath SIS\" \"2.1.0.0\"\r\n\r\n"
              "#pragma exportsource \"District\"\r\n\r\n"
              "#pragma verify\r\n\r\n"
              "#pragma exportdate \"10/01/2013\"\r\n\r\n"
              "#pragma schoolname \"North High\"\r\n\r\n"
              "#pragma nameformat \"LFM\"\r\n\r\n"
              "#pragma dateformat \"mm/dd/yyyy\"\r\n\r\n"
              "#pragma timeformat \"HH:NN:SS AA\"\r\n\r\n"
              "#pragma datetimeformat \"mm/dd/yyyy HH:NN:SS AA\"\r\n\r\n"
              "#pragma gradesdontcreatesections\r\n\r\n"
              "#pragma termsarebins\r\n\r\n"
              "#pragma maxexpectedtimeslots \"1\"\r\n\r\n"
              "#pragma maxexpecteddays \"2\"\r\n\r\n"
              "#pragma maxexpectedterms \"4\"\r\n\r\n"
              "#pragma maxexpectedperiods \"3\"\r\n\r\n"
              "#pragma maxexpectedbins \"5\"\r\n\r\n"
              "#pragma quotes \"\r\n\r\n"
              "#pragma showinfo\r\n\r\n"
              "#pragma minversion \"7.5.0\"\r\n\r\n",
              PragmaBlock());
}

TEST_F(MainGRXFileTest, TheEngineSetsItsPragmas) {
    ExpEngine engine;
    XFile file;
    file.Open(XFileSpec(PathOf("engine.txt").c_str()), kXFileWrite, false);
    engine.WritePragmaBlock(&file);
    file.Close();

    std::string text = ReadBytes(PathOf("engine.txt"));
    EXPECT_NE(std::string::npos, text.find("#pragma datetimeformat \"mm/dd/yyyy HH:NN:SS AA\"\r\n\r\n"
                                           "#pragma gradesdontcreatesections\r\n\r\n"
                                           "#pragma attendancedoesntcreatedates\r\n\r\n"
                                           "#pragma termsarebins\r\n\r\n"
                                           "#pragma maxexpectedtimeslots \"50\"\r\n\r\n"
                                           "#pragma minversion \"7.5.0\"\r\n\r\n"))
        << text;
}

// Setting courseKeyInSectionKey makes FinishImport throw. The same text is logged at level 2 with
// an empty method, the main file from the earlier run is left as it was, and the temporary file is
// removed.
TEST_F(MainGRXFileTest, TheDeprecatedCourseKeyPragmaFailsAndKeepsTheOldFile) {
    WriteBytes(PathOf("Korvath.GRX"), "last run\r\n");
    source.courseKeyInSectionKey = true;
    source.StartImport();

    try {
        source.FinishImport();
        FAIL() << "no exception";
    } catch (XException& e) {
        EXPECT_STREQ("CrsKeyInSecKey Pragma is deprecated. Do not use!", e.what());
    }
    EXPECT_TRUE(source.Logged("2|CrsKeyInSecKey Pragma is deprecated. Do not use!|"));
    EXPECT_EQ("last run\r\n", ReadBytes(PathOf("Korvath.GRX")));
    EXPECT_FALSE(FileExists(PathOf("Korvath.GRX.tmp")));
}

// Only a build date in the "Mon dd yyyy hh:mm:ss" form gives a date line: "Oct 10 2013 09:05:07"
// becomes "Oct 10, 2013". An ISO date, a date with no time, and an empty text each give an empty
// "// " line.
TEST_F(MainGRXFileTest, TheBuildDateLineNeedsADateAndATime) {
    const struct {
        const char* buildDate;
        const char* line;
    } cases[] = {
        {"Oct 10 2013 09:05:07", "// Oct 10, 2013\r\n"},
        {"2013-10-01", "// \r\n"},
        {"Oct 10 2013", "// \r\n"},  // no time of day
        {"", "// \r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buildDate);
        ParamMap params = AppInfo();
        params["appBuildDate_"] = QString::fromLatin1(c.buildDate);
        source.SetParams(params);
        XFile file;
        file.Open(XFileSpec(PathOf("banner.txt").c_str()), kXFileWrite, false);
        source.WriteFileBanner(&file);
        file.Close();

        // The search is anchored on the version line before the date line and on the "//
        // Generated" line after it, so it pins the date line exactly.
        EXPECT_NE(std::string::npos,
                  ReadBytes(PathOf("banner.txt")).find(std::string("// 2.1.0.0\r\n") + c.line + "// \r\n// Generated"));
    }
}

}  // namespace
