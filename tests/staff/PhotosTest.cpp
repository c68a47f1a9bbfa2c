// The two photo sets against the staff tests' SIS: which people get a file,
// under which name, what the files hold, and what the log says about every
// photo that is not written.
#include <Magick++.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "PhotoWriter.h"
#include "StaffSis.h"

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

TEST(PhotoKindFolder, KindsZeroAndOneHaveFoldersAndNoOtherKindHasOne)
{
    EXPECT_STREQ(ExpEngine::PhotoKindFolder(0).CStr(), "Students");
    EXPECT_STREQ(ExpEngine::PhotoKindFolder(1).CStr(), "Staff");
    EXPECT_STREQ(ExpEngine::PhotoKindFolder(2).CStr(), "");
    EXPECT_STREQ(ExpEngine::PhotoKindFolder(-1).CStr(), "");
}
