// The writing of one photo: which bytes reach the image library, what the
// library may do with them, the file names, and that a photo file is either
// complete or absent and never replaces one that is there.
#include <Magick++.h>
#include <magick/policy.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PhotoWriter.h"
#include "XBuffer.h"
#include "XFileSpec.h"
#include "XString.h"
#include "foundation/FileTestSupport.h"

namespace {

// Fixture files live in the source tree, so tests read them without copying.
std::string FixturePath(const std::string& name) {
    return std::string(KORVATH_SOURCE_DIR) + "/tests/engine/golden/staff/photos/" + name;
}

// Reads the whole file as bytes. A missing file gives an empty string.
std::string Fixture(const std::string& name) {
    std::ifstream in(FixturePath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies the bytes into the XBuffer form that PhotoWriter::Write takes.
XBuffer Buffer(const std::string& bytes) {
    return XBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), 50);
}

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Width, height and magick of a JPEG file as the library reads it back.
struct Decoded {
    size_t width = 0;
    size_t height = 0;
    std::string magick;
    size_t quality = 0;
};

// The magick is set before the read, so the library decodes the blob as JPEG instead of choosing a
// coder from its content. Afterwards magick() reports the format actually read.
Decoded DecodeJpeg(const std::string& bytes) {
    Magick::Blob blob(bytes.data(), bytes.size());
    Magick::Image image;
    image.magick("JPEG");
    image.read(blob);
    return Decoded{image.columns(), image.rows(), image.magick(), image.quality()};
}

// The error_code overload makes a missing folder give an empty list instead of throwing. Sorting
// makes the result comparable with fixed vectors.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Hostile blobs: formats that read or write files named inside them.
const char* kMvgReadingAFile =
    "push graphic-context\nviewbox 0 0 640 480\nimage over 0,0 0,0 'ephemeral:%s'\npop graphic-context\n";
// Each blob names a file through %s. Fill substitutes the test's own path.
const char* kSvgReadingAFile =
    "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"10\" height=\"10\">"
    "<image xlink:href=\"ephemeral:%s\" width=\"10\" height=\"10\"/></svg>";
const char* kMslWritingAFile =
    "<?xml version=\"1.0\"?><image><read filename=\"ephemeral:%s\"/><write filename=\"%s.out\"/></image>";

// Both arguments are always passed; formats with a single %s use only the first. snprintf cuts the
// text at 1023 characters.
std::string Fill(const char* format, const std::string& path) {
    char text[1024];
    snprintf(text, sizeof text, format, path.c_str(), path.c_str());
    return text;
}

}  // namespace

// Only the leading bytes decide the format. Any header cut short is refused, as is every
// non-raster text such as SVG, MVG, PostScript or PDF.
TEST(PhotoWriterFormat, OnlyTheFiveRasterFormatsAreRecognisedByTheirLeadingBytes) {
    struct Case {
        std::string bytes;
        const char* format;
    } cases[] = {
        {Fixture("photo-40x30.jpg"), "JPEG"},
        {Fixture("photo-40x30.png"), "PNG"},
        {Fixture("photo-40x30.gif"), "GIF"},
        {Fixture("photo-40x30.bmp"), "BMP"},
        {Fixture("photo-40x30.tif"), "TIFF"},
        {std::string("MM\0*\0\0\0\x08", 8), "TIFF"},
        {"GIF87a" + std::string(20, '\0'), "GIF"},
        {"garbage bytes that are no image at all", nullptr},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", nullptr},
        {"push graphic-context\nviewbox 0 0 1 1\n", nullptr},
        {"BM", nullptr},                             // a bitmap header cut short
        {"\xFF\xD8", nullptr},                       // two of the three JPEG bytes
        {"\x89PNG\r\n", nullptr},                    // six of the eight PNG bytes
        {"%!PS-Adobe-3.0\n", nullptr},
        {"%PDF-1.4\n", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const char* found = PhotoWriter::RasterFormat(Bytes(c.bytes), static_cast<uint32_t>(c.bytes.size()));
        if (c.format == nullptr) {
            EXPECT_EQ(found, nullptr) << c.bytes;
        } else {
            ASSERT_NE(found, nullptr) << c.format;
            EXPECT_STREQ(found, c.format);
        }
    }
    // A null pointer gives no format even when a length is passed.
    EXPECT_EQ(PhotoWriter::RasterFormat(nullptr, 10), nullptr);
}

// Each forbidden or control character becomes one underscore, and ".jpg" is appended. ".." becomes
// "...jpg", a plain file name. A 100-character name is cut to kMaxNameLength before the extension,
// and an empty name gives an empty result.
TEST(PhotoWriterFileName, ForbiddenAndControlCharactersBecomeUnderscoresAndTheNameIsCapped) {
    struct Case {
        std::string name;
        std::string file;
    } cases[] = {
        {"12/34", "12_34.jpg"},
        {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i.jpg"},
        {"..", "...jpg"},               // a name of its own in the folder, never the parent
        {"../../etc/passwd", ".._.._etc_passwd.jpg"},
        {"a\tb\x01" "c\x7F" "d\x81" "e\x9D" "f", "a_b_c_d_e_f.jpg"},
        {"Zo\xEB", "Zo\xEB.jpg"},       // Windows-1252 letters stay (written as UTF-8)
        {"", ""},
        {std::string(100, 'x'), std::string(PhotoWriter::kMaxNameLength, 'x') + ".jpg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(PhotoWriter::FileName(XString(c.name.c_str())).CStr()), c.file) << c.name;
    }
}

TEST(PhotoWriterPolicy, TheLibraryMayReadOnlyTheRasterCodersAndWriteOnlyJpeg) {
    // Restrict changes the library's process-wide policy, and every check below reads that policy
    // back through MagickCore.
    PhotoWriter::Restrict();
    using MagickCore::CoderPolicyDomain;
    using MagickCore::IsRightsAuthorized;
    using MagickCore::ReadPolicyRights;
    using MagickCore::WritePolicyRights;
    for (const char* coder : {"JPEG", "PNG", "GIF", "BMP", "TIFF"})
        EXPECT_TRUE(IsRightsAuthorized(CoderPolicyDomain, ReadPolicyRights, coder)) << coder;
    EXPECT_TRUE(IsRightsAuthorized(CoderPolicyDomain, WritePolicyRights, "JPEG"));
    for (const char* coder : {"SVG", "MSVG", "MVG", "MSL", "TEXT", "TXT", "EPHEMERAL", "URL", "HTTP", "HTTPS", "PS",
                              "EPS", "PDF", "XPS", "LABEL", "CAPTION", "INLINE", "XC", "PATTERN", "SHOW", "X"}) {
        EXPECT_FALSE(IsRightsAuthorized(CoderPolicyDomain, ReadPolicyRights, coder)) << coder;
        EXPECT_FALSE(IsRightsAuthorized(CoderPolicyDomain, WritePolicyRights, coder)) << coder;
    }
    // PNG may be read but not written, so the only output format is JPEG.
    EXPECT_FALSE(IsRightsAuthorized(CoderPolicyDomain, WritePolicyRights, "PNG"));
    // The "*" pattern checks that running external delegate programs is refused. The two path
    // checks cover a plain file path and the "@" form, which reads a list of file names.
    EXPECT_FALSE(IsRightsAuthorized(MagickCore::DelegatePolicyDomain, MagickCore::ExecutePolicyRights, "*"));
    EXPECT_FALSE(IsRightsAuthorized(MagickCore::PathPolicyDomain, ReadPolicyRights, "/etc/passwd"));
    EXPECT_FALSE(IsRightsAuthorized(MagickCore::PathPolicyDomain, ReadPolicyRights, "@/tmp/list"));
    // The resource limits may be at most PhotoWriter's constants, and the disk limit must be zero.
    EXPECT_LE(Magick::ResourceLimits::width(), PhotoWriter::kMaxWidth);
    EXPECT_LE(Magick::ResourceLimits::height(), PhotoWriter::kMaxHeight);
    EXPECT_LE(Magick::ResourceLimits::memory(), PhotoWriter::kMaxMemory);
    EXPECT_EQ(Magick::ResourceLimits::disk(), 0u);
}

// ConvertToJpeg decodes with the coder it is told to use. PNG bytes named as JPEG fail, leave the
// output empty and give a reason starting "not converted: ".
TEST(PhotoWriterConvert, TheNamedFormatIsDecodedAndNothingIsGuessed) {
    std::string png = Fixture("photo-40x30.png");
    std::string jpeg;
    XString reason;
    ASSERT_TRUE(PhotoWriter::ConvertToJpeg(Bytes(png), png.size(), "PNG", &jpeg, &reason)) << reason.CStr();
    EXPECT_EQ(DecodeJpeg(jpeg).width, 40u);
    // The same bytes named as another format are not read as PNG.
    jpeg.clear();
    EXPECT_FALSE(PhotoWriter::ConvertToJpeg(Bytes(png), png.size(), "JPEG", &jpeg, &reason));
    EXPECT_TRUE(jpeg.empty());
    EXPECT_EQ(std::string(reason.CStr()).rfind("not converted: ", 0), 0u) << reason.CStr();
    // A coder outside the allow-list is refused by the library itself, even when
    // named explicitly.
    std::string mvg = "push graphic-context\nviewbox 0 0 4 4\nfill red\nrectangle 0,0 3,3\npop graphic-context\n";
    // MVG is named explicitly here, so the refusal has to come from the library's policy, and the
    // reason must say so.
    EXPECT_FALSE(PhotoWriter::ConvertToJpeg(Bytes(mvg), mvg.size(), "MVG", &jpeg, &reason));
    EXPECT_NE(std::string(reason.CStr()).find("security policy"), std::string::npos) << reason.CStr();
}

// A bitmap whose header gives width x height, followed by only a few pixel
// bytes: enough for the library to read the size from.
std::string BitmapHeader(uint32_t width, uint32_t height) {
    // Lays out a 54-byte bitmap header. put writes count bytes of value little-endian, so width
    // goes at offset 18 and height at offset 22. Only 64 pixel bytes follow: BitmapHeader(40, 30)
    // declares 40 × 30 × 3 = 3600 bytes, so that image fails to convert, but not as too large.
    std::string bytes(54, '\0');
    auto put = [&](size_t at, uint32_t value, int count) {
        for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, 54 + 64, 4);  // file size
    put(10, 54, 4);      // pixel data offset
    put(14, 40, 4);      // information header size
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);       // planes
    put(28, 24, 2);      // bits per pixel
    return bytes + std::string(64, '\x7F');
}

// A photo over the size limits is refused saying so: the library's own words
// were "No image was loaded", which sent people looking for a damaged file.
TEST(PhotoWriterConvert, APhotoOverTheSizeLimitsIsSaidToBeTooLarge) {
    // The limits are per side and in total. 7000 × 7000 = 49,000,000 pixels passes both side
    // checks (at most 8192) but exceeds 48,000,000 in all. 9000 exceeds 8192 on one side.
    struct Case {
        const char* what;
        std::string bytes;
        const char* format;
        const char* size;  // null: not too large
    };
    const Case cases[] = {
        {"wider", Fixture("wide-9000x4.png"), "PNG", "9000 x 4"},
        {"taller", BitmapHeader(4, 9000), "BMP", "4 x 9000"},
        {"more pixels in all", BitmapHeader(7000, 7000), "BMP", "7000 x 7000"},
        {"a taller JPEG", std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x23\x28\x00\x64", 11) + std::string(80, '\x11'),
         "JPEG", "100 x 9000"},
        {"within the limits, cut short", BitmapHeader(40, 30), "BMP", nullptr},
        {"a JPEG within the limits, cut short", Fixture("photo-40x30.jpg").substr(0, 300), "JPEG", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string jpeg;
        XString reason;
        EXPECT_FALSE(PhotoWriter::ConvertToJpeg(Bytes(c.bytes), c.bytes.size(), c.format, &jpeg, &reason));
        const std::string text = reason.CStr();
        // A truncated image within the limits must fail for another reason, and the message must
        // not call it too large.
        if (c.size != nullptr) {
            EXPECT_EQ("not converted: too large (" + std::string(c.size) +
                          " pixels; at most 8192 x 8192 and 48000000 pixels in all)",
                      text);
        } else {
            EXPECT_EQ(0u, text.rfind("not converted: ", 0)) << text;
            EXPECT_EQ(std::string::npos, text.find("too large")) << text;
        }
    }
}

// Writes go to "Extracted Photos/Students/" under the test's temporary folder. The trailing slash
// marks the XFileSpec as a folder.
class PhotoWriterWrite : public TempFolderTest {
protected:
    XFileSpec Folder() const { return XFileSpec((Path("Extracted Photos/Students/")).c_str()); }
    std::string FolderPath(const std::string& rest = "") const { return Path("Extracted Photos/Students/") + rest; }
    PhotoWriter::Result Write(const std::string& bytes, const char* name) {
        return PhotoWriter::Write(Buffer(bytes), XString(name), Folder());
    }
};

// The name gets ".jpg" appended even when it already ends in an extension. "p-photo-40x30.jpg"
// becomes "p-photo-40x30.jpg.jpg".
TEST_F(PhotoWriterWrite, EveryRasterFormatBecomesAJpegOfTheSameSizeWithQuality80) {
    for (const char* fixture :
         {"photo-40x30.jpg", "photo-40x30.png", "photo-40x30.gif", "photo-40x30.bmp", "photo-40x30.tif"}) {
        std::string name = std::string("p-") + fixture;
        PhotoWriter::Result result = Write(Fixture(fixture), name.c_str());
        ASSERT_EQ(result.outcome, PhotoWriter::kWritten) << fixture << ": " << result.reason.CStr();
        EXPECT_EQ(std::string(result.fileName.CStr()), name + ".jpg");
        Decoded decoded = DecodeJpeg(ReadAll(FolderPath(name + ".jpg")));
        EXPECT_EQ(decoded.width, 40u) << fixture;
        EXPECT_EQ(decoded.height, 30u) << fixture;
        EXPECT_EQ(decoded.magick, "JPEG") << fixture;
        EXPECT_EQ(decoded.quality, 80u) << fixture;
    }
    // No temporary file stays behind.
    for (const std::string& entry : Entries(FolderPath())) EXPECT_EQ(entry.substr(entry.size() - 4), ".jpg") << entry;
}

// Three kinds of existing entry must block a write: a regular file, a dangling symbolic link, and
// a file whose name differs only in letter case ("MIXED" against mixed.jpg).
TEST_F(PhotoWriterWrite, AnExistingFileIsKeptAsItIs) {
    std::filesystem::create_directories(FolderPath());
    WriteAll(FolderPath("1001.jpg"), "the photo of an earlier run");
    std::filesystem::create_symlink(Path("nowhere"), FolderPath("1002.jpg"));  // a dangling link counts too
    WriteAll(FolderPath("mixed.jpg"), "letter case is ignored, as the host's system does");

    for (const char* name : {"1001", "1002", "MIXED"}) {
        PhotoWriter::Result result = Write(Fixture("photo-40x30.png"), name);
        EXPECT_EQ(result.outcome, PhotoWriter::kExists) << name;
        EXPECT_FALSE(result.reason.Length() == 0);
    }
    EXPECT_EQ(ReadAll(FolderPath("1001.jpg")), "the photo of an earlier run");
    // The link's target is still absent, so the write did not follow the link.
    EXPECT_FALSE(IsThere(Path("nowhere")));
    EXPECT_EQ(Entries(FolderPath()), (std::vector<std::string>{"1001.jpg", "1002.jpg", "mixed.jpg"}));
}

// Unrecognised leading bytes give kNotAccepted before any decoding. Bytes with a recognised header
// that fail to decode, or that are over the size limit, give kNotConverted.
TEST_F(PhotoWriterWrite, PhotosThatAreNotAcceptedLeaveNoFile) {
    std::string png = Fixture("photo-40x30.png");
    struct Case {
        const char* what;
        std::string bytes;
        PhotoWriter::Outcome outcome;
    } cases[] = {
        {"garbage", "\x01\x02 garbage, no image", PhotoWriter::kNotAccepted},
        {"png cut short", png.substr(0, 60), PhotoWriter::kNotConverted},
        {"png header, garbage body", png.substr(0, 8) + std::string(200, 'z'), PhotoWriter::kNotConverted},
        {"jpeg header, garbage body", "\xFF\xD8\xFF" + std::string(200, '\x11'), PhotoWriter::kNotConverted},
        {"wider than the limit", Fixture("wide-9000x4.png"), PhotoWriter::kNotConverted},
    };
    for (const Case& c : cases) {
        PhotoWriter::Result result = Write(c.bytes, c.what);
        EXPECT_EQ(result.outcome, c.outcome) << c.what << ": " << result.reason.CStr();
        EXPECT_NE(result.reason.Length(), 0u) << c.what;
    }
    // None of the refusals leaves a file behind, and the write after them still succeeds.
    EXPECT_TRUE(Entries(FolderPath()).empty());
    // ... and the next photo is written normally.
    EXPECT_EQ(Write(png, "next").outcome, PhotoWriter::kWritten);
}

// Both refusals come before the folder is created, so not even "Extracted Photos" appears.
TEST_F(PhotoWriterWrite, AnEmptyPhotoOrANamelessPersonCreatesNeitherFileNorFolder) {
    EXPECT_EQ(PhotoWriter::Write(XBuffer(50), XString("1001"), Folder()).outcome, PhotoWriter::kEmpty);
    EXPECT_EQ(Write(Fixture("photo-40x30.png"), "").outcome, PhotoWriter::kNoName);
    EXPECT_FALSE(IsThere(Path("Extracted Photos")));
}

// None of these blobs starts with a raster signature, so each is refused as not accepted before
// the library sees it. The secret file staying in place and no ".out" file appearing show nothing
// was read or written.
TEST_F(PhotoWriterWrite, ScriptAndVectorPhotosReadAndWriteNothingOutsideTheFolder) {
    std::filesystem::create_directories(Path("outside"));
    std::string secret = Path("outside/secret.png");
    std::filesystem::copy_file(FixturePath("photo-40x30.png"), secret);
    for (const char* format : {kMvgReadingAFile, kSvgReadingAFile, kMslWritingAFile}) {
        PhotoWriter::Result result = Write(Fill(format, secret), "hostile");
        EXPECT_EQ(result.outcome, PhotoWriter::kNotAccepted) << format;
        // The "ephemeral:" reader deletes what it reads: the file is still there.
        EXPECT_TRUE(IsThere(secret));
        EXPECT_FALSE(IsThere(secret + ".out"));
    }
    EXPECT_EQ(Entries(Path("outside")), std::vector<std::string>{"secret.png"});
    EXPECT_TRUE(Entries(FolderPath()).empty());
}

// Every separator becomes an underscore, so all four files land in Students. Neither "Extracted
// Photos" nor the temporary folder gains any other entry.
TEST_F(PhotoWriterWrite, AnIdentifierWithSeparatorsStaysInTheFolder) {
    for (const char* name : {"12/34", "..", "../up", "..\\up2"}) {
        ASSERT_EQ(Write(Fixture("photo-40x30.jpg"), name).outcome, PhotoWriter::kWritten) << name;
    }
    EXPECT_EQ(Entries(FolderPath()), (std::vector<std::string>{"...jpg", ".._up.jpg", ".._up2.jpg", "12_34.jpg"}));
    EXPECT_EQ(Entries(Path("Extracted Photos")), std::vector<std::string>{"Students"});
    EXPECT_EQ(Entries(Path()), std::vector<std::string>{"Extracted Photos"});
}

// The Windows-1252 byte in the name is written to the file system as its UTF-8 form.
TEST_F(PhotoWriterWrite, ANameOutsideWindows1252AsciiIsWrittenAsUtf8) {
    ASSERT_EQ(Write(Fixture("photo-40x30.jpg"), "Zo\xEB").outcome, PhotoWriter::kWritten);
    EXPECT_TRUE(IsThere(FolderPath("Zo\xC3\xAB.jpg")));
}

TEST_F(PhotoWriterWrite, AWriteThatFailsLeavesNothingBehind) {
    // A file-size limit below the photo's size stands in for a full disk: the
    // write fails part-way.
    struct rlimit saved;
    // Ignoring SIGXFSZ makes a write over the limit return an error instead of ending the process.
    // Both the limit and the handler are restored right after the write, before any check can
    // return early.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The BMP converts to a JPEG longer than 100 bytes, so the write fails part-way and must leave
    // neither the photo nor a partial file.
    PhotoWriter::Result result = Write(Fixture("photo-40x30.bmp"), "full");
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    EXPECT_EQ(result.outcome, PhotoWriter::kNotWritten) << result.reason.CStr();
    EXPECT_TRUE(Entries(FolderPath()).empty());
    // A path past the length limit: no file, no message escapes.
    std::string longName(PhotoWriter::kMaxNameLength, 'n');
    // A 200-character folder name plus a maximal file name must fail as kNotWritten without
    // throwing.
    XFileSpec deep((Path(std::string(200, 'd') + "/")).c_str());
    EXPECT_EQ(PhotoWriter::Write(Buffer(Fixture("photo-40x30.png")), XString(longName.c_str()), deep).outcome,
              PhotoWriter::kNotWritten);
}

TEST_F(PhotoWriterWrite, APhotoThatTakesTooLongIsNotWritten) {
    // The time limit is process-wide, so it is reset to the default before the checks, where a
    // failing assertion would return early. A limit of zero makes even a small photo give
    // kNotConverted with "took longer" in the reason.
    PhotoWriter::SetTimeLimit(0);
    PhotoWriter::Result result = Write(Fixture("photo-40x30.png"), "slow");
    PhotoWriter::SetTimeLimit(PhotoWriter::kDefaultSeconds);
    EXPECT_EQ(result.outcome, PhotoWriter::kNotConverted);
    EXPECT_NE(std::string(result.reason.CStr()).find("took longer"), std::string::npos) << result.reason.CStr();
    EXPECT_TRUE(Entries(FolderPath()).empty());
}
