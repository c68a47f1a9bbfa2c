// The delimited-text tokenizer over a file holding the input. The first bytes
// choose the reader: the delimiter set (up to the first NUL, at most 4 bytes) and
// the quote pairs (open and close bytes, up to the next NUL, at most 4 pairs); the
// rest is the file. Every token of every line is read, line ends consumed between
// them, until the end of the file.
//
// Also the writer's promise: fields that hold neither the separator nor a line
// end, nor any byte the reader drops, read back exactly as written.
#include "FuzzSupport.h"
#include "XException.h"
#include "XTextFile.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The next part of the input up to a NUL (consumed), at most limit bytes.
std::string TakeField(const uint8_t*& data, size_t& size, size_t limit) {
    std::string field;
    while (size > 0 && *data != 0 && field.size() < limit) {
        field += static_cast<char>(*data++);
        --size;
    }
    if (size > 0 && *data == 0) {
        ++data;
        --size;
    }
    return field;
}

void ReadEverything(const std::string& path, const std::string& delimiters, const std::string& quotes) {
    std::string open, close;
    for (size_t i = 0; i + 1 < quotes.size(); i += 2) {
        open += quotes[i];
        close += quotes[i + 1];
    }
    XTextFile in('\t', XString(open.c_str()), XString(close.c_str()));
    in.Open(XFileSpec(path.c_str()));
    const uint32_t size = in.GetSize();
    XString token;
    char last = 0;
    // Each turn consumes at least one byte or stops.
    while (in.Tell() < size) {
        const uint32_t before = in.Tell();
        if (!in.ReadToken(delimiters.c_str(), token, &last))
            in.ReadLineEnd();
        if (in.Tell() == before)
            in.SkipLine();
        if (in.Tell() == before)
            break;
    }
    in.Close();
}

bool Writable(const std::string& field) {
    for (unsigned char c : field) {
        if (c == '\t' || c == ' ' || c < 32 || c == 0xFF)
            return false;
    }
    return true;
}

void RoundTrip(const std::string& path, const std::string& text) {
    // Fields: the text cut at every byte the writer cannot carry.
    std::vector<std::string> fields(1);
    for (unsigned char c : text) {
        if (Writable(std::string(1, static_cast<char>(c))))
            fields.back() += static_cast<char>(c);
        else if (fields.size() < 64)
            fields.emplace_back();
    }
    {
        XTextFile out('\t', XString(), XString());
        out.Open(XFileSpec(path.c_str()), kXFileWrite, false);
        for (const std::string& field : fields)
            out.WriteField(XString(field.c_str()));
        out.EndLine();
        out.Close();
    }
    XTextFile in('\t', XString(), XString());
    in.Open(XFileSpec(path.c_str()));
    XString token;
    for (const std::string& field : fields) {
        token = "";
        // An empty last field reads as the line end it stands before.
        const bool read = in.ReadToken("\t", token, nullptr);
        if ((!read && !field.empty()) || field != token.CStr()) {
            fprintf(stderr, "field \"%s\" read back as \"%s\"\n", field.c_str(), token.CStr());
            std::abort();
        }
    }
    in.Close();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Sandbox::Get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Sandbox& sandbox = fuzz::Sandbox::Get();
    const std::string delimiters = TakeField(data, size, 4);
    const std::string quotes = TakeField(data, size, 8);
    const std::string path = sandbox.WriteFile("text/file.txt", data, size);
    try {
        ReadEverything(path, delimiters, quotes);
        RoundTrip(sandbox.Work() + "text/round.txt", std::string(reinterpret_cast<const char*>(data), size));
    } catch (const XException&) {
    }
    return 0;
}
