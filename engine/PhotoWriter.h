// PhotoWriter: one photo held by the SIS, saved as a JPEG file in a photo folder.
//
// The photo bytes come from outside the system and go to an image library that
// also knows script, vector and delegate formats. So the bytes are read only
// when their leading bytes show one of the raster formats a photo can be
// (JPEG, PNG, GIF, BMP, TIFF), the library is told that format instead of
// guessing it, and a process-wide ImageMagick policy of our own allows no other
// coder, no delegate and no path, with limits on width, height, pixel area,
// memory and disk; a progress deadline bounds the time of one photo. The
// library never sees a file name: it decodes from and encodes into memory, and
// the file layer writes the result.
//
// A file is written under a temporary name in the same folder and takes its
// name only when complete, flushed to the disk, and only while no file has that
// name: an existing photo is never replaced (so one left empty by a power cut
// would stay for good) and a failed write leaves nothing behind. Given a batch,
// the file is handed to it and named with the batch's other files (XFileBatch).
//
// Stateless apart from the library's process-wide settings (made once).
// One thread; no locks.
#pragma once

#include <cstdint>
#include <string>

#include "XString.h"

class XBuffer;
class XFileBatch;
class XFileSpec;

class PhotoWriter {
public:
    // What became of one photo.
    enum Outcome {
        kWritten,       // the file was written
        kEmpty,         // no bytes (NULL, unreadable or zero-length)
        kNoName,        // neither identifier nor key gives a file name
        kExists,        // a file of that name is already in the folder
        kNotAccepted,   // too large, or not one of the raster formats
        kNotConverted,  // the library could not read or encode it
        kNotWritten,    // the folder or the file could not be made
    };

    struct Result {
        Outcome outcome = kEmpty;
        XString fileName;  // "<name>.jpg" once known
        XString reason;    // why it was not written; empty when written
    };

    // Why a photo is not written under a name another file has.
    static constexpr const char* kNameTakenReason = "a file of that name is already in the folder";

    // The longest name, in characters, that a photo file gets before ".jpg";
    // with the temporary suffix the name stays within the 255 bytes a Linux
    // file name may have, even where every character needs three UTF-8 bytes.
    static constexpr uint32_t kMaxNameLength = 64;
    // The largest photo read, in bytes.
    static constexpr uint32_t kMaxPhotoBytes = 16u * 1024 * 1024;
    // Limits of one decoded photo.
    static constexpr uint32_t kMaxWidth = 8192;
    static constexpr uint32_t kMaxHeight = 8192;
    static constexpr uint64_t kMaxArea = 48ull * 1000 * 1000;  // pixels
    static constexpr uint64_t kMaxMemory = 256ull * 1024 * 1024;
    static constexpr uint32_t kDefaultSeconds = 20;

    // The raster format shown by the leading bytes ("JPEG", "PNG", "GIF", "BMP",
    // "TIFF"); null for anything else.
    static const char* RasterFormat(const uint8_t* data, uint32_t size);

    // The file name for a person's name: every character that a Windows file
    // name cannot hold ("\/:*?"<>|") and every control character becomes "_",
    // the name is cut to kMaxNameLength characters, and ".jpg" follows. Empty
    // when the name is empty.
    static XString FileName(const XString& name);

    // Decodes the bytes as format (one of RasterFormat's) and encodes them as
    // JPEG with quality 80 into jpeg. False, with the reason, when the library
    // refuses or fails, or when the work passes the time limit.
    static bool ConvertToJpeg(const uint8_t* data, uint32_t size, const char* format, std::string* jpeg,
                              XString* reason);

    // Saves photo under name in folder (created, with its parents, when the
    // photo has bytes). With a batch, kWritten means the file waits in the
    // batch for its name, which its commit gives or refuses. Never throws.
    static Result Write(const XBuffer& photo, const XString& name, const XFileSpec& folder,
                        XFileBatch* batch = nullptr);

    // What becomes of a photo of more than kMaxPhotoBytes under name: not
    // accepted, "larger than 16777216 bytes".
    static Result Oversized(const XString& name);

    // Installs the library's policy and limits; done once per process, before
    // the first photo.
    static void Restrict();

    // The time one photo may take, in seconds (for tests; 0 refuses every photo).
    static void SetTimeLimit(uint32_t seconds);
};
