#include "PhotoWriter.h"

#include <Magick++.h>
#include <magick/policy.h>

#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "XBuffer.h"
#include "XException.h"
#include "XFile.h"
#include "XFileBatch.h"
#include "XFileReplacement.h"
#include "XFileSync.h"
#include "XFileSpec.h"

namespace {

uint32_t timeLimitSeconds = PhotoWriter::kDefaultSeconds;

// The deadline of one photo, handed to the library's progress monitor, which
// it calls row by row while decoding and encoding. Returning false makes the
// coder stop; it may still hand back a partial image, so the caller looks at
// expired afterwards instead of trusting the result.
struct Deadline {
    std::chrono::steady_clock::time_point end;
    bool expired = false;
};

MagickCore::MagickBooleanType CheckDeadline(const char*, const MagickCore::MagickOffsetType,
                                            const MagickCore::MagickSizeType, void* data) {
    Deadline* deadline = static_cast<Deadline*>(data);
    if (std::chrono::steady_clock::now() >= deadline->end) deadline->expired = true;
    return deadline->expired ? MagickCore::MagickFalse : MagickCore::MagickTrue;
}

// The library's message without the source location it appends (" @ file/line").
XString LibraryReason(const char* what) {
    std::string text = what ? what : "";
    size_t at = text.find(" @ ");
    if (at != std::string::npos) text.erase(at);
    return XString(("not converted: " + text).c_str());
}

uint32_t BigEndian(const uint8_t* p, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | p[i];
    return value;
}

// The size a PNG or JPEG header gives, read here: the library refuses to
// even look at the header of an image past its width and height limits.
bool HeaderSize(const uint8_t* data, uint32_t size, const char* format, size_t* width, size_t* height) {
    if (std::strcmp(format, "PNG") == 0) {
        if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
        *width = BigEndian(data + 16, 4);
        *height = BigEndian(data + 20, 4);
        return true;
    }
    if (std::strcmp(format, "JPEG") == 0) {
        // The segments up to the first start of frame (C0 to CF, less the
        // table markers C4, C8 and CC), which holds height, then width.
        for (uint32_t at = 2; at + 9 <= size && data[at] == 0xFF;) {
            const uint8_t marker = data[at + 1];
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                *height = BigEndian(data + at + 5, 2);
                *width = BigEndian(data + at + 7, 2);
                return true;
            }
            at += 2 + BigEndian(data + at + 2, 2);
        }
    }
    return false;
}

// Reads are of the first frame only, as the named format, never as whatever
// the library would guess from the bytes.
void ReadFirstFrameAs(Magick::Image& image, const char* format) {
    image.subImage(0);
    image.subRange(1);
    image.magick(format);
}

// When the image's header gives a size beyond the limits: the reason that
// says so. The library itself then often says only that no image was loaded.
XString TooLarge(const uint8_t* data, uint32_t size, const char* format) {
    size_t width = 0, height = 0;
    if (!HeaderSize(data, size, format, &width, &height)) {
        try {
            Magick::Blob blob(data, size);
            Magick::Image image;
            ReadFirstFrameAs(image, format);
            image.ping(blob);  // the header only: no pixels are decoded
            width = image.columns();
            height = image.rows();
        } catch (...) {
            return XString();
        }
    }
    if (width <= PhotoWriter::kMaxWidth && height <= PhotoWriter::kMaxHeight &&
        uint64_t(width) * height <= PhotoWriter::kMaxArea)
        return XString();
    return XString(("not converted: too large (" + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels; at most " + std::to_string(PhotoWriter::kMaxWidth) + " x " +
                    std::to_string(PhotoWriter::kMaxHeight) + " and " + std::to_string(PhotoWriter::kMaxArea) +
                    " pixels in all)")
                       .c_str());
}

bool StartsWith(const uint8_t* data, uint32_t size, const char* magic, uint32_t length) {
    return size >= length && std::memcmp(data, magic, length) == 0;
}

// A byte that names no character a file name should hold: the C0 controls,
// DEL, and the five bytes Windows-1252 leaves undefined (they stand for C1
// controls when the name is written as UTF-8).
bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

PhotoWriter::Result Refused(PhotoWriter::Result result, PhotoWriter::Outcome outcome, const XString& reason) {
    result.outcome = outcome;
    result.reason = reason;
    return result;
}

}  // namespace

const char* PhotoWriter::RasterFormat(const uint8_t* data, uint32_t size) {
    if (data == nullptr) return nullptr;
    if (StartsWith(data, size, "\xFF\xD8\xFF", 3)) return "JPEG";
    if (StartsWith(data, size, "\x89PNG\r\n\x1A\n", 8)) return "PNG";
    if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6)) return "GIF";
    // A bitmap file header is 14 bytes, followed by an information header.
    if (StartsWith(data, size, "BM", 2) && size > 18) return "BMP";
    if (StartsWith(data, size, "II*\0", 4) || StartsWith(data, size, "MM\0*", 4)) return "TIFF";
    return nullptr;
}

XString PhotoWriter::FileName(const XString& name) {
    XString base = name.Left(kMaxNameLength);
    if (base.Length() == 0) return XString();
    for (uint32_t i = 0; i < base.Length(); ++i) {
        unsigned char c = static_cast<unsigned char>(base[i]);
        if (IsControl(c) || std::strchr("\\/:*?\"<>|", c) != nullptr) base[i] = '_';
    }
    return base + XString(".jpg");
}

void PhotoWriter::Restrict() {
    static bool restricted = false;
    if (restricted) return;
    restricted = true;
    Magick::InitializeMagick(nullptr);

    // The last matching policy decides, so the refusals come first and the few
    // permissions after them. No path: the library works on memory only, and a
    // format that would reach for a file (MVG, MSL, SVG, TEXT, "@list") is
    // refused twice over. The resource values are ceilings that nothing later
    // in the process can raise.
    std::string policy =
        "<policymap>"
        "<policy domain=\"delegate\" rights=\"none\" pattern=\"*\"/>"
        "<policy domain=\"filter\" rights=\"none\" pattern=\"*\"/>"
        "<policy domain=\"path\" rights=\"none\" pattern=\"*\"/>"
        "<policy domain=\"coder\" rights=\"none\" pattern=\"*\"/>"
        "<policy domain=\"coder\" rights=\"read\" pattern=\"{PNG,GIF,BMP,TIFF}\"/>"
        "<policy domain=\"coder\" rights=\"read|write\" pattern=\"JPEG\"/>"
        "<policy domain=\"resource\" name=\"width\" value=\"" + std::to_string(kMaxWidth) + "\"/>"
        "<policy domain=\"resource\" name=\"height\" value=\"" + std::to_string(kMaxHeight) + "\"/>"
        "<policy domain=\"resource\" name=\"area\" value=\"" + std::to_string(kMaxArea) + "\"/>"
        "<policy domain=\"resource\" name=\"memory\" value=\"" + std::to_string(kMaxMemory) + "\"/>"
        "<policy domain=\"resource\" name=\"map\" value=\"" + std::to_string(kMaxMemory) + "\"/>"
        "<policy domain=\"resource\" name=\"disk\" value=\"0\"/>"
        "<policy domain=\"resource\" name=\"list-length\" value=\"16\"/>"
        "</policymap>";
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    MagickCore::SetMagickSecurityPolicy(policy.c_str(), exception);
    MagickCore::DestroyExceptionInfo(exception);

    // The same limits once more in their own right, in case a policy cannot be
    // installed on this library; one thread, as the rest of the system.
    Magick::ResourceLimits::width(kMaxWidth);
    Magick::ResourceLimits::height(kMaxHeight);
    Magick::ResourceLimits::area(kMaxArea);
    Magick::ResourceLimits::memory(kMaxMemory);
    Magick::ResourceLimits::map(kMaxMemory);
    Magick::ResourceLimits::disk(0);
    Magick::ResourceLimits::listLength(16);
    Magick::ResourceLimits::thread(1);
}

void PhotoWriter::SetTimeLimit(uint32_t seconds) { timeLimitSeconds = seconds; }

bool PhotoWriter::ConvertToJpeg(const uint8_t* data, uint32_t size, const char* format, std::string* jpeg,
                                XString* reason) {
    Restrict();
    Deadline deadline;
    deadline.end = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimitSeconds);
    XString failure;
    try {
        Magick::Blob blob(data, size);
        Magick::Image image;
        ReadFirstFrameAs(image, format);
        MagickCore::SetImageInfoProgressMonitor(image.imageInfo(), CheckDeadline, &deadline);
        image.read(blob);
        image.magick("JPEG");
        image.quality(80);
        Magick::Blob out;
        if (!deadline.expired) image.write(&out);
        if (!deadline.expired && out.length() > 0) {
            jpeg->assign(static_cast<const char*>(out.data()), out.length());
            return true;
        }
        failure = "not converted: the library wrote no bytes";
    } catch (const std::exception& e) {
        failure = LibraryReason(e.what());
    } catch (...) {
        failure = "not converted: unknown failure";
    }
    const XString tooLarge = TooLarge(data, size, format);
    if (tooLarge.Length() > 0) failure = tooLarge;
    // A coder stopped by the deadline may fail in its own words, or not at all.
    if (deadline.expired) {
        failure = XString("not converted: took longer than ") + XString(static_cast<int>(timeLimitSeconds)) +
                  XString(" seconds");
    }
    *reason = failure;
    return false;
}

PhotoWriter::Result PhotoWriter::Oversized(const XString& name) {
    Result result;
    result.fileName = FileName(name);
    return Refused(result, kNotAccepted,
                   XString("larger than ") + XString(static_cast<int>(kMaxPhotoBytes)) + XString(" bytes"));
}

PhotoWriter::Result PhotoWriter::Write(const XBuffer& photo, const XString& name, const XFileSpec& folder,
                                      XFileBatch* batch) {
    Result result;
    if (photo.Size() == 0 || photo.Data() == nullptr) return Refused(result, kEmpty, "no photo bytes");
    result.fileName = FileName(name);
    if (result.fileName.Length() == 0) return Refused(result, kNoName, "neither identifier nor key is set");
    try {
        folder.Create();
        XFileSpec file(folder);
        file.SetName(result.fileName);
        // The name holds no separator, so the file lies in the folder; say so
        // where it is decided rather than trust it.
        if (std::strcmp(file.GetParent().GetPath(), folder.GetPath()) != 0 || file.GetName() == nullptr ||
            std::strchr(file.GetName(), '/') != nullptr) {
            return Refused(result, kNotWritten, "the file would lie outside the photo folder");
        }
        if (file.Exists()) return Refused(result, kExists, kNameTakenReason);

        const char* format = RasterFormat(photo.Data(), photo.Size());
        if (photo.Size() > kMaxPhotoBytes) return Oversized(name);
        if (format == nullptr) {
            return Refused(result, kNotAccepted, "not a JPEG, PNG, GIF, BMP or TIFF image");
        }
        std::string jpeg;
        XString reason;
        if (!ConvertToJpeg(photo.Data(), photo.Size(), format, &jpeg, &reason)) {
            return Refused(result, kNotConverted, reason);
        }

        auto replacement = std::make_unique<XFileReplacement>(file);
        XFile out;
        out.Open(replacement->GetTemporary(), kXFileWrite, false);
        XString bytes;
        bytes.Assign(jpeg.data(), static_cast<uint32_t>(jpeg.size()));
        out.Write(bytes);
        out.Close();
        if (batch != nullptr) {
            batch->Add(std::move(replacement), file);
        } else if (!replacement->CommitWithoutReplacing(file, XFileReplacement::kFolderFlushedByCaller)) {
            return Refused(result, kExists, kNameTakenReason);
        } else {
            // As a batch does: a photo lost in a cut is written by the next full run.
            XFileSync::FolderOfOrReport(XFileSpec::SystemPath(file.GetPath()));
        }
        result.outcome = kWritten;
        return result;
    } catch (const XException& e) {
        return Refused(result, kNotWritten, XString("not written: ") + XString(e.what()));
    } catch (const std::exception& e) {
        return Refused(result, kNotWritten, XString("not written: ") + XString(e.what()));
    } catch (...) {
        return Refused(result, kNotWritten, "not written: unknown failure");
    }
}
