// The two photo sets against the staff tests' SIS: which people get a file,
// under which name, what the files hold, and what the log says about every
// photo that is not written.
#include <Magick++.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "PhotoWriter.h"
#include "StaffSis.h"
#include "XException.h"
#include "XFileSync.h"
#include "ado/AdoTypes.h"
#include "ado/FaultInjection.h"

using namespace stafftest;

namespace {

struct Size {
    size_t width;
    size_t height;
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
};

// The size of a JPEG file as the library reads it; {0, 0} when it is no JPEG.
Size JpegSize(const std::string& path)
{
    const std::string bytes = ReadFile(path);
    if (PhotoWriter::RasterFormat(reinterpret_cast<const uint8_t*>(bytes.data()),
                                  static_cast<uint32_t>(bytes.size())) == nullptr ||
        bytes.compare(0, 3, "\xFF\xD8\xFF") != 0)
        return {0, 0};
    Magick::Blob blob(bytes.data(), bytes.size());
    Magick::Image image;
    image.magick("JPEG");
    image.read(blob);
    return {image.columns(), image.rows()};
}

bool Contains(const std::vector<std::string>& messages, const std::string& text)
{
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& m) { return m.find(text) != std::string::npos; });
}

}  // namespace

using Photos = StaffTest;

TEST_F(Photos, StaffPhotosAreNamedByIdentifierOrKeyAndOnlyRasterPhotosAreWritten)
{
    Prepare();
    std::filesystem::create_directories(Out("Extracted Photos/Staff"));
    std::ofstream(Out("Extracted Photos/Staff/T720.jpg")) << "written by an earlier run";

    engine->ExportStaffPhotos();

    // 701 (JPEG), 705 (PNG, blank identifier: its facuniq), 706 ("12/34"),
    // 707 (".."), 708 and 709 (one identifier: one file), 720 (kept).
    const std::string folder = Out("Extracted Photos/Staff/");
    EXPECT_EQ(Entries(folder),
              (std::vector<std::string>{"...jpg", "12_34.jpg", "FA705.jpg", "T701.jpg", "T708.jpg", "T720.jpg"}));
    EXPECT_EQ(JpegSize(folder + "T701.jpg"), (Size{48, 64}));
    EXPECT_EQ(JpegSize(folder + "FA705.jpg"), (Size{40, 52}));  // the PNG, now a JPEG of its size
    EXPECT_EQ(JpegSize(folder + "12_34.jpg"), (Size{60, 80}));
    EXPECT_EQ(JpegSize(folder + "...jpg"), (Size{48, 64}));
    const Size shared = JpegSize(folder + "T708.jpg");
    EXPECT_TRUE(shared == (Size{48, 64}) || shared == (Size{36, 48}));  // whichever person came first
    EXPECT_EQ(ReadFile(folder + "T720.jpg"), "written by an earlier run");
    // Nothing beside the kind's folder; no student folder without student photos.
    EXPECT_EQ(Entries(Out()), std::vector<std::string>{"Extracted Photos"});
    EXPECT_EQ(Entries(Out("Extracted Photos")), std::vector<std::string>{"Staff"});

    // Every photo not written is logged with its reason; the shared name is a warning.
    const std::vector<std::string> info = Messages(7);
    const struct {
        const char* key;
        const char* reason;
    } skipped[] = {
        {"key FA701, file \"T701.jpg\"", "written for the same person earlier in this run"},
        {"key , file \"\"", "neither identifier nor key is set"},
        {"key FA715, file \"T715.jpg\"", "not a JPEG, PNG, GIF, BMP or TIFF image"},
        {"key FA716, file \"\"", "no photo bytes"},
        {"key FA718, file \"T718.jpg\"", "not a JPEG, PNG, GIF, BMP or TIFF image"},
        {"key FA719, file \"T719.jpg\"", "not a JPEG, PNG, GIF, BMP or TIFF image"},
        {"key FA720, file \"T720.jpg\"", "a file of that name is already in the folder"},
    };
    for (const auto& s : skipped)
        EXPECT_TRUE(Contains(info, std::string("Photo skipped (Staff, ") + s.key + "): " + s.reason + "."))
            << s.key;
    EXPECT_TRUE(Contains(info, "Staff Photos: 5 written, 8 skipped."));
    const std::vector<std::string> warnings = Messages(4);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(Contains(warnings, "Photo file name \"T708.jpg\" in Staff belongs to key FA70"));
    EXPECT_TRUE(Contains(warnings, "FA708") && Contains(warnings, "FA709"));
}

TEST_F(Photos, StudentPhotosOfIncludedStudentsInTheSchoolYear)
{
    Prepare();
    engine->ExportStudentPhotos();
    // 760 (JPEG), 761 (PNG, blank identifier: its suniq); 762 has last year's
    // photo only, 763's is garbage, 764 left yesterday.
    const std::string folder = Out("Extracted Photos/Students/");
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"761.jpg", "S760.jpg"}));
    EXPECT_EQ(JpegSize(folder + "S760.jpg"), (Size{60, 80}));
    EXPECT_EQ(JpegSize(folder + "761.jpg"), (Size{36, 48}));
    const std::vector<std::string> info = Messages(7);
    EXPECT_TRUE(Contains(info, "Photo skipped (Students, key 763, file \"S763.jpg\"): not a JPEG, PNG, GIF, BMP or "
                               "TIFF image."));
    EXPECT_TRUE(Contains(info, "Student Photos: 2 written, 1 skipped."));
    EXPECT_TRUE(Messages(4).empty());
}

TEST_F(Photos, ASecondRunOverTheSameFolderWritesNothing)
{
    Prepare();
    engine->ExportStudentPhotos();
    engine->ExportStaffPhotos();
    const std::string staff = ReadFile(Out("Extracted Photos/Staff/T701.jpg"));
    const std::vector<std::string> before = Entries(Out("Extracted Photos/Staff"));
    log.clear();

    engine->ExportStudentPhotos();
    engine->ExportStaffPhotos();
    EXPECT_EQ(Entries(Out("Extracted Photos/Staff")), before);
    EXPECT_EQ(ReadFile(Out("Extracted Photos/Staff/T701.jpg")), staff);
    const std::vector<std::string> info = Messages(7);
    EXPECT_TRUE(Contains(info, "Student Photos: 0 written, 3 skipped."));
    EXPECT_TRUE(Contains(info, "Staff Photos: 0 written, 13 skipped."));
}

// A photo the disk refuses to flush never gets its name: a photo that exists is
// never replaced, so one left empty by a power cut would stay for good. What a
// killed run left under temporary names goes.
TEST_F(Photos, APhotoThatCannotBeFlushedIsSkippedAndNeverNamed)
{
    Prepare();
    std::filesystem::create_directories(Out("Extracted Photos/Staff"));
    std::ofstream(Out("Extracted Photos/Staff/T799.jpg.tmp")) << "left by a killed run";

    XFileSync::FailNextData(EIO);  // the first photo of the set, FA701's
    engine->ExportStaffPhotos();

    const std::string folder = Out("Extracted Photos/Staff/");
    EXPECT_EQ(Entries(folder),
              (std::vector<std::string>{"...jpg", "12_34.jpg", "FA705.jpg", "T708.jpg", "T720.jpg"}));
    const std::vector<std::string> info = Messages(7);
    EXPECT_TRUE(Contains(info, "Photo skipped (Staff, key FA701, file \"T701.jpg\"): not written: Error writing to "
                               "file: " + folder + "T701.jpg (Input/output error)."));
    EXPECT_TRUE(Contains(info, "Staff Photos: 5 written, 8 skipped."));
}

// Of two people whose photos map to one file name, the smaller key's photo is
// written, whatever order the rows come in: here the staff tables as they are,
// and read through views that return them backwards (the LIMIT keeps SQLite
// from folding the views into the query, which would undo their order).
TEST_F(Photos, ASharedFileNameGoesToTheSmallerKeyWhateverTheReadOrder)
{
    const char* const tables[] = {"facdemo", "facstat", "facphoto"};
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "backwards" : "as stored");
        if (backwards)
            for (const std::string table : tables)
                Sql("ALTER TABLE " + table + " RENAME TO " + table + "_rows; CREATE VIEW " + table +
                    " AS SELECT * FROM " + table + "_rows ORDER BY rowid DESC LIMIT -1;");
        log.clear();
        Prepare();
        engine->ExportStaffPhotos();
        engine->Disconnect();
        if (backwards)
            for (const std::string table : tables)
                Sql("DROP VIEW " + table + "; ALTER TABLE " + table + "_rows RENAME TO " + table + ";");

        // FA708's photo is 48x64, FA709's 36x48.
        EXPECT_EQ(JpegSize(Out("Extracted Photos/Staff/T708.jpg")), (Size{48, 64}));
        const std::vector<std::string> warnings = Messages(4);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(Contains(warnings, "Photo file name \"T708.jpg\" in Staff belongs to key FA708 and to key FA709;"))
            << warnings[0];
        EXPECT_TRUE(Contains(Messages(7), "Photo skipped (Staff, key FA709, file \"T708.jpg\"): a file of that "
                                          "name is already in the folder."));
        std::filesystem::remove_all(Out("Extracted Photos"));
    }
}

// The photo rows are read one at a time: what the recordset holds at any photo
// is about one photo, however many photos the query returns (here 12 more of
// 2 MiB each; before, every row was held at once).
TEST_F(Photos, OnlyOnePhotoRowIsHeldAtATime)
{
    const int kMore = 12;
    const size_t kPhotoBytes = 2u * 1024 * 1024;
    std::string add = "CREATE TEMP TABLE d AS SELECT * FROM facdemo WHERE funiq = 708;"
                      "CREATE TEMP TABLE s AS SELECT * FROM facstat WHERE funiq = 708;";
    for (int n = 1; n <= kMore; ++n) {
        const std::string funiq = std::to_string(800 + n);
        add += "UPDATE d SET funiq = " + funiq + ", facuniq = 'FB" + funiq + "', ident = 'B" + funiq +
               "'; INSERT INTO facdemo SELECT * FROM d;"
               "UPDATE s SET funiq = " + funiq + ", facuniq = 'FB" + funiq +
               "'; INSERT INTO facstat SELECT * FROM s;"
               "INSERT INTO facphoto VALUES (" + funiq + ", 2014, randomblob(" + std::to_string(kPhotoBytes) + "));";
    }
    Sql(add);
    Prepare();
    engine->ExportStaffPhotos();
    Sql("DELETE FROM facdemo WHERE funiq > 800; DELETE FROM facstat WHERE funiq > 800;"
        "DELETE FROM facphoto WHERE funiq > 800;");

    EXPECT_TRUE(Contains(Messages(7), "Staff Photos: 6 written, 19 skipped."));
    EXPECT_TRUE(Contains(Messages(7), "Photo skipped (Staff, key FB812, file \"B812.jpg\"): not a JPEG, PNG, GIF, "
                                      "BMP or TIFF image."));
    EXPECT_GE(engine->peakRowBytes, kPhotoBytes);      // a photo row was held when its photo was read
    EXPECT_LT(engine->peakRowBytes, 2 * kPhotoBytes);  // and never a second one beside it
}

// A photo over the size limit is skipped as soon as the driver tells its
// length: the row never holds its bytes (before, it was read whole and then
// refused), so memory is bounded by the limit, not by the largest photo.
TEST_F(Photos, APhotoOverTheSizeLimitIsSkippedWithoutBeingRead)
{
    Sql("CREATE TEMP TABLE d AS SELECT * FROM facdemo WHERE funiq = 708;"
        "CREATE TEMP TABLE s AS SELECT * FROM facstat WHERE funiq = 708;"
        "UPDATE d SET funiq = 801, facuniq = 'FB801', ident = 'B801'; INSERT INTO facdemo SELECT * FROM d;"
        "UPDATE s SET funiq = 801, facuniq = 'FB801'; INSERT INTO facstat SELECT * FROM s;"
        "INSERT INTO facphoto VALUES (801, 2014, zeroblob(" + std::to_string(PhotoWriter::kMaxPhotoBytes + 1) + "));");
    Prepare();
    engine->ExportStaffPhotos();
    Sql("DELETE FROM facdemo WHERE funiq = 801; DELETE FROM facstat WHERE funiq = 801;"
        "DELETE FROM facphoto WHERE funiq = 801;");

    EXPECT_TRUE(Contains(Messages(7), "Photo skipped (Staff, key FB801, file \"B801.jpg\"): larger than 16777216 "
                                      "bytes."));
    EXPECT_TRUE(Contains(Messages(7), "Staff Photos: 6 written, 8 skipped."));
    EXPECT_GT(engine->peakRowBytes, 0u);
    EXPECT_LT(engine->peakRowBytes, size_t(1024 * 1024));
}

// A photo query that cannot be opened (an error the data-access layer reads
// as a lost connection, so the opener gives up without raising) fails the
// run: it used to pass for a school without photos ("0 written").
TEST_F(Photos, APhotoQueryThatCannotBeOpenedFailsTheRun)
{
    Prepare();
    Sql("ALTER TABLE facphoto RENAME TO facphoto_rows;"
        "CREATE VIEW facphoto AS SELECT * FROM facphoto_rows WHERE json_extract('{}', 'ORA-03113') IS NULL;");
    EXPECT_THROW(engine->ExportStaffPhotos(), XException);
    Sql("DROP VIEW facphoto; ALTER TABLE facphoto_rows RENAME TO facphoto;");

    EXPECT_TRUE(Contains(Messages(7), "Open table Staff Photos failed, skipping."));
    EXPECT_TRUE(Contains(Messages(2), "Photo query Staff Photos could not be opened; no photo was written."));
    EXPECT_FALSE(Contains(Messages(7), "Staff Photos: 0 written"));
    EXPECT_FALSE(std::filesystem::exists(Out("Extracted Photos")));
    // The queries after it are held whole again.
    EXPECT_FALSE(engine->ReadsForward());
}

// Opening the photo query walks no row to count them (a count that would
// only be logged): the statement runs once, each row is fetched once, and
// every photo crosses the network once.
TEST_F(Photos, ThePhotoStatementRunsOnceAndEachRowIsFetchedOnce)
{
    Prepare();
    engine->countForwardRead = true;
    engine->ExportStaffPhotos();
    const int64_t executes = ado::FaultInjection::Calls(ado::FaultInjection::kExecute);
    const int64_t fetches = ado::FaultInjection::Calls(ado::FaultInjection::kFetch);
    ado::FaultInjection::Disarm();
    EXPECT_TRUE(Contains(Messages(7), "Staff Photos: 6 written, 7 skipped."));
    EXPECT_EQ(executes, 1);
    EXPECT_EQ(fetches, 13 + 1);  // the 13 rows and the end
}

// A driver failure while the rows are walked (the statement run, a row
// fetched) fails the photo set instead of ending it early as if the rows had
// run out.
TEST_F(Photos, AFailureWhileThePhotoRowsAreWalkedFailsThePhotoSet)
{
    Prepare();
    ado::FaultInjection::Count();
    engine->ExportStaffPhotos();
    const int64_t executes = ado::FaultInjection::Calls(ado::FaultInjection::kExecute);
    const int64_t fetches = ado::FaultInjection::Calls(ado::FaultInjection::kFetch);
    ado::FaultInjection::Disarm();
    engine->Disconnect();
    std::filesystem::remove_all(Out("Extracted Photos"));
    // The photo query runs last; its last fetch finds the end.
    const int64_t rows = 13;
    const struct {
        ado::FaultInjection::Kind kind;
        int64_t n;
    } cases[] = {{ado::FaultInjection::kExecute, executes},
                 {ado::FaultInjection::kFetch, fetches - rows},
                 {ado::FaultInjection::kFetch, fetches - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(ado::FaultInjection::Name(c.kind)) + " " + std::to_string(c.n));
        log.clear();
        Prepare();
        ado::FaultInjection::Arm(c.kind, c.n, "08S01");
        EXPECT_THROW(engine->ExportStaffPhotos(), XException);
        EXPECT_TRUE(ado::FaultInjection::Fired());
        ado::FaultInjection::Disarm();
        EXPECT_FALSE(Contains(Messages(7), "Staff Photos:"));
        engine->Disconnect();
    }
}

TEST(PhotoKindFolder, KindsZeroAndOneHaveFoldersAndNoOtherKindHasOne)
{
    EXPECT_STREQ(ExpEngine::PhotoKindFolder(0).CStr(), "Students");
    EXPECT_STREQ(ExpEngine::PhotoKindFolder(1).CStr(), "Staff");
    EXPECT_STREQ(ExpEngine::PhotoKindFolder(2).CStr(), "");
    EXPECT_STREQ(ExpEngine::PhotoKindFolder(-1).CStr(), "");
}
