/*
 * Collects rows in a std::string and hands them to the file as one XString once the buffer reaches
 * kBlockSize bytes. No destructor flushes, so the caller's final Flush writes whatever is left.
 */
#include "RowBuffer.h"

#include "XFile.h"

// A block plus some slack is reserved, so the string rarely grows before FlushWhenFull empties it.
RowBuffer::RowBuffer(XFile* file) : file_(file), atLineStart_(true) { buffer_.reserve(kBlockSize + 1024); }

void RowBuffer::WriteField(const XString& text) {
    // The separator comes before the field, so a line never ends with a TAB.
    if (!atLineStart_) buffer_ += '\t';
    atLineStart_ = false;
    const char* data = text.CStr();
    for (uint32_t i = 0, n = text.Length(); i < n; ++i) {
        char c = data[i];
        buffer_ += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
    }
    FlushWhenFull();
}

void RowBuffer::WriteLine(const XString& text) {
    buffer_.append(text.CStr(), text.Length());
    EndLine();
}

void RowBuffer::EndLine() {
    buffer_ += "\r\n";
    atLineStart_ = true;
    FlushWhenFull();
}

void RowBuffer::Flush() {
    if (buffer_.empty()) return;
    XString block;
    // The bytes are copied out before clear, so the buffer is reused.
    block.Assign(buffer_.data(), static_cast<uint32_t>(buffer_.size()));
    buffer_.clear();
    file_->Write(block);
}

// The check runs after the write, so a block can exceed kBlockSize: at 65530 bytes, a 10-byte
// field makes 65540 bytes (with its TAB), all flushed at once.
void RowBuffer::FlushWhenFull() {
    if (buffer_.size() >= kBlockSize) Flush();
}
