// A file opened through its XFileSpec for reading or writing.
//
// Opening creates the folder chain of the file first. The file keeps a logical
// position and its size; opened buffered, it serves small reads (the text and
// XML readers read one byte per call) from a 1024-byte window of the file, so
// the system is asked once per 1024 bytes. Every failure of a system call is an
// XException naming the path.
//
// Every file is opened the one safe way of OpenSystemFile: never through a
// symbolic link, never waiting (a FIFO at the name would hang the program for
// good), and only a regular file; opening for writing (mode exactly write)
// creates the file new, so nothing planted at its name is written into.
//
// Writes to a file opened without the read window are collected (64 KB) and
// handed to the system when the collection is full, before any read, seek or
// size query, and at Close: a table file is written field by field, and one
// system call per field would dominate an import. A failed hand-over is
// reported by the call that makes it, Close included. Every failed write or
// close names the path and the system's reason: "Error writing to file: %s (%s)",
// "Error closing file: %s (%s)".
//
// Not copyable. One thread; no locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "XFileSpec.h"

class XString;

// Bits of the open mode.
enum XFileMode : uint32_t {
    kXFileRead = 1,
    kXFileWrite = 2,
    kXFileAppend = 4,  // written at the end of the file
};

class XFile {
public:
    XFile();
    ~XFile();
    XFile(const XFile&) = delete;
    XFile& operator=(const XFile&) = delete;

    // Opens the file at path. Mode exactly kXFileWrite replaces an existing
    // file by a new, empty one; every other mode opens an existing file and
    // creates a missing one, so opening a missing file for reading gives an
    // empty file. Opened for reading or appending, a file whose size cannot be
    // read fails to open (see GetSize). A name that holds anything but a
    // regular file (a symbolic link, a FIFO, a device) is refused: "Not a
    // regular file: %s"; a folder there fails as the system refuses it.
    void Open(const XFileSpec& path, uint32_t mode, bool buffered);

    // *error of OpenSystemFile when the name holds something other than a
    // regular file.
    static const int kNotRegularFile = -1;

    // Opens the file at a system (UTF-8) path and returns its descriptor
    // (close-on-exec, blocking), or -1 with *error set to errno or to
    // kNotRegularFile. A symbolic link at the name is never followed and the
    // open never waits; only a regular file is kept open. Mode exactly
    // kXFileWrite removes what stands at the name (a file, a link, a FIFO; never
    // a folder or a device) and creates the file exclusively, so a link planted
    // there between the two steps makes the open fail instead of being followed.
    // Other modes open an existing file, or with create a missing one too; with
    // kXFileAppend every write goes to the end of the file.
    static int OpenSystemFile(const std::string& path, uint32_t mode, bool create, int* error);
    // Writes all length bytes of data to the descriptor (a short write goes on
    // with the rest); 0 when all were written, else the errno of the write that
    // failed, or kNothingWritten for a write that took nothing.
    static int WriteSystemFile(int fd, const char* data, size_t length);
    // The error of a write that took none of its bytes and set no errno: it
    // would take none the next time either.
    static constexpr int kNothingWritten = -2;
    // The reason an error of this layer stands for, as messages quote it after
    // a path: the system's text for an errno, "Not a regular file" for
    // kNotRegularFile, "nothing was written" for kNothingWritten.
    static std::string ErrorText(int error);
    // Hands over what was written, closes the file and frees the read buffer.
    // The file is closed afterwards even when the hand-over failed, which is
    // then reported.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // For tests only: the next close of any file fails with error (an errno
    // value), as a file system may refuse the data only when the file is closed.
    static void FailNextClose(int error);
    // For tests only: the next write of any file takes nothing and reports no
    // error, as some file systems answer a write they cannot take.
    static void WriteNothingNext();

    // Writes the bytes of text before its NUL at the current position.
    void Write(const char* text);
    // Writes all bytes of text, NUL bytes included.
    void Write(const XString& text);

    // Reads up to *count bytes; *count becomes the number delivered (fewer, or
    // none, at the end of the file).
    void Read(void* buffer, uint32_t* count);
    // Steps the position back by one byte.
    void Unread();

    // The system's current position of the file.
    uint32_t Tell();
    // Moves to position from origin (0 start, 1 current, 2 end); a failure is
    // not reported.
    void Seek(uint32_t position, uint32_t origin);
    void SeekToEnd();
    // The system's size of the file; 0 when it is not open. A size the system
    // cannot give throws ("Could not read the size of file: PATH (REASON)"):
    // taken for 0, a file the run reads its own state from would read as empty.
    uint32_t GetSize();

    const XFileSpec& GetSpec() const { return path_; }

protected:
    // Writes length bytes at the current position.
    void WriteBytes(const char* data, uint32_t length);

private:
    static const uint32_t kBufferSize = 1024;
    static const uint32_t kNone = 0xFFFFFFFFu;
    static const size_t kWriteCollection = 64 * 1024;

    // Hands the collected bytes to the system.
    void Flush();

    uint32_t ReadDirect(char* buffer, uint32_t count);

    // fd_: the open file, -1 while closed. size_: the size in bytes, read at
    // opening for reading, raised by every write past it. position_: where the
    // next read or write happens. mode_: XFileMode bits, 0 while closed.
    // readBuffer_: present only for a buffered file; it holds the bytes
    // [bufferStart_, bufferEnd_) of the file, both kNone when it holds none.
    // lastError_: errno of the last system call that failed.
    int fd_;
    XFileSpec path_;
    uint32_t size_;
    uint32_t position_;
    uint32_t mode_;
    char* readBuffer_;
    uint32_t bufferStart_;
    uint32_t bufferEnd_;
    uint32_t lastError_;
    // pending_: bytes written but not yet handed to the system; they lie at the
    // system's position of the file.
    std::string pending_;
};
