// The one exception type of all code that is not written against Qt.
//
// Thrown by value, caught by reference (XException&). The exception keeps its
// own copy of the message, so a thrower may reuse or free its buffer at once.
// The code is whatever number the thrower gives: an errno value where a
// system call failed, an SQLite result code, or 0. The detail is an optional
// extra text that derived error types point at their own copy of a message;
// a plain XException has none (null), and catchers append nothing for it.
// An exception is one thread's at a time; XThrow may be called on several
// threads at once (each formats into a buffer of its own).
#pragma once

#include <cstdint>
#include <exception>
#include <string>

class XException : public std::exception {
public:
    // A null message is kept as the empty text.
    XException(const char* message, uint32_t code);
    XException(const XException& other) = default;
    XException& operator=(const XException& other) = default;
    ~XException() override;

    const char* what() const noexcept override;
    uint32_t Code() const { return code_; }
    // Null for a plain exception.
    const char* Detail() const { return detail_; }

protected:
    // For derived error types: the pointer is copied with the exception, so it
    // must point at text that outlives every copy (the deriving type's own).
    void SetDetail(const char* detail) { detail_ = detail; }

private:
    std::string message_;  // own copy; std::exception has no message storage here
    uint32_t code_;
    const char* detail_ = nullptr;
};

// Formats a message printf-style, cut to 1024 bytes, and throws it as an
// XException with the given code.
[[noreturn]] void XThrow(uint32_t code, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
