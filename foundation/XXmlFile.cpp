/*
 * Writes and reads back a line-per-element XML subset through an owned XTextFile. Writing appends
 * raw tag text in the order Begin, StartElement with WriteAttribute and FinishTag per element,
 * then End. Reading relies on the text file's token reader, and Peek looks one byte ahead to tell
 * closing tags, processing instructions and tag ends apart. Attribute values go through Escape on
 * the way out and Unescape on the way in.
 */
#include "XXmlFile.h"

#include <cstring>
#include <string>

#include "XTextFile.h"

namespace {

struct Entity {
    char c;
    const char* text;
};

// Both directions make one pass and never rescan what a replacement produced,
// so a value that itself holds "&lt;" is written "&amp;lt;" and reads back whole.
const Entity kEntities[] = {
    {'&', "&amp;"},
    {'<', "&lt;"},
    {'>', "&gt;"},
    {'"', "&quot;"},
};

}  // namespace

XXmlFile::XXmlFile() : file_(new XTextFile(' ', XString("\""), XString("\""), XString(), 0)) {}

XXmlFile::~XXmlFile() {
    delete file_;  // closes it
}

XString XXmlFile::Escape(const XString& value) {
    std::string out;
    for (uint32_t i = 0; i < value.Length(); ++i) {
        char c = value[i];
        const char* replacement = nullptr;
        // Each character appears once in the table, so at most one entity matches.
        for (const Entity& entity : kEntities) {
            if (entity.c == c) {
                replacement = entity.text;
            }
        }
        if (replacement != nullptr) {
            out += replacement;
        } else {
            out += c;
        }
    }
    XString result;
    result.Assign(out.data(), static_cast<uint32_t>(out.size()));
    return result;
}

XString XXmlFile::Unescape(const XString& value) {
    std::string out;
    const char* p = value.CStr();
    const char* end = p + value.Length();
    // Only the four table entities are recognized, and each must match in full. So "&#38;" or a
    // "&gt" without its ';' stays byte for byte.
    while (p < end) {
        const Entity* found = nullptr;
        if (*p == '&') {
            for (const Entity& entity : kEntities) {
                size_t length = std::strlen(entity.text);
                // The length check keeps memcmp inside the value at its end.
                if (static_cast<size_t>(end - p) >= length && std::memcmp(p, entity.text, length) == 0) {
                    found = &entity;
                }
            }
        }
        if (found != nullptr) {
            out += found->c;
            p += std::strlen(found->text);
        } else {
            out += *p++;
        }
    }
    XString result;
    result.Assign(out.data(), static_cast<uint32_t>(out.size()));
    return result;
}

void XXmlFile::Begin(const XFileSpec& path, const XString& rootName) {
    file_->Open(path, kXFileWrite, false);
    file_->Write("<");
    file_->Write(rootName);
    file_->Write(">\r\n");
}

void XXmlFile::StartElement(const XString& name) {
    file_->Write("<");
    file_->Write(name);
}

void XXmlFile::WriteAttribute(const XString& name, const XString& value) {
    file_->Write(" ");
    file_->Write(name);
    file_->Write("=\"");
    file_->Write(Escape(value));
    file_->Write("\"");
}

// With empty the element is closed on this line as "/>". Otherwise the caller closes it later
// through EndElement.
void XXmlFile::FinishTag(bool empty) {
    if (empty) {
        file_->Write("/");
    }
    file_->Write(">\r\n");
}

void XXmlFile::EndElement(const XString& name) {
    file_->Write("</");
    file_->Write(name);
    file_->Write(">\r\n");
}

void XXmlFile::End(const XString& rootName) {
    // The root closes through EndElement on its own line before the file closes.
    EndElement(rootName);
    file_->Close();
}

bool XXmlFile::Open(const XFileSpec& path, const XString& rootName) {
    file_->Open(path);
    if (rootName.Length() == 0) {
        return true;
    }
    XString name;
    if (!NextElement(name)) {
        return false;
    }
    // Skipping the rest of the root line lets the first NextElement start on the next line. This
    // happens even when the name does not match.
    SkipLine();
    return name == rootName;
}

char XXmlFile::Peek() {
    char b = 0;
    uint32_t count = 1;
    // One byte is read and then put back with Unread, so the following ReadToken sees it again. A
    // count of 0 means the end of the file.
    file_->Read(&b, &count);
    if (count == 0) {
        return 0;
    }
    file_->Unread();
    return b;
}

bool XXmlFile::NextElement(XString& name) {
    XString skipped;
    for (;;) {
        // Up to and including the "<"; what stands in front of it is dropped.
        if (!file_->ReadToken("<", skipped, nullptr)) {
            return false;
        }
        // A closing tag or a processing instruction: on to the next line.
        char next = Peek();
        // '/' marks a closing tag such as "</root>" and '?' a processing instruction. The whole
        // rest of such a line is skipped.
        if (next == '/' || next == '?') {
            file_->SkipLine();
            continue;
        }
        // The element name.
        return file_->ReadToken(" >", name, nullptr);
    }
}

bool XXmlFile::NextAttribute(XString& name, XString& value) {
    char next = Peek();
    // '/' or '>' next means the tag is ending, so no attribute is left to read.
    if (next == '/' || next == '>') {
        return false;
    }
    if (!file_->ReadToken("=", name, nullptr)) {
        return false;
    }
    XString raw;
    if (!file_->ReadToken(" />", raw, nullptr)) {
        return false;
    }
    // Entities are turned back only after the whole token is read. A decoded '>' or '"' therefore
    // cannot end the value early.
    value = Unescape(raw);
    return true;
}

void XXmlFile::SkipLine() {
    file_->SkipLine();
}

void XXmlFile::Close() {
    file_->Close();
}
