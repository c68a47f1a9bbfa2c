// A photo from the SIS: the check of its leading bytes, and for bytes that pass it
// the decoding under the program's image-library policy and limits, as the photo
// extraction does; also the file name made from a person's identifier.
//
// Besides crashes: bytes that the check refuses never reach the library; a file
// name holds no separator and no control character, ends in ".jpg" and stays
// within its length.
#include "FuzzSupport.h"
#include "PhotoWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PhotoWriter::Restrict();
    PhotoWriter::SetTimeLimit(2);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The identifier: the input up to its first NUL (at most 200 bytes).
    const size_t nameLength = std::min<size_t>(strnlen(reinterpret_cast<const char*>(data), size), 200);
    const std::string name(reinterpret_cast<const char*>(data), nameLength);
    const XString file = PhotoWriter::FileName(XString(name.c_str()));
    const std::string made = file.CStr();
    if (!made.empty()) {
        bool bad = made.size() <= 4 || made.compare(made.size() - 4, 4, ".jpg") != 0 ||
                   made.size() > PhotoWriter::kMaxNameLength * 4 + 4;
        for (unsigned char c : made) bad = bad || c < 32 || c == '/' || c == '\\';
        if (bad) {
            std::fprintf(stderr, "unsafe photo file name \"%s\" for \"%s\"\n", made.c_str(), name.c_str());
            std::abort();
        }
    }

    const char* format = PhotoWriter::RasterFormat(data, static_cast<uint32_t>(size));
    if (format == nullptr) return 0;
    std::string jpeg;
    XString reason;
    if (PhotoWriter::ConvertToJpeg(data, static_cast<uint32_t>(size), format, &jpeg, &reason) &&
        (jpeg.size() < 4 || static_cast<unsigned char>(jpeg[0]) != 0xFF || static_cast<unsigned char>(jpeg[1]) != 0xD8)) {
        std::fprintf(stderr, "converted photo is no JPEG\n");
        std::abort();
    }
    return 0;
}
