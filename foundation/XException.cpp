#include "XException.h"

#include <cstdarg>
#include <cstdio>

XException::XException(const char* message, uint32_t code)
    : message_(message ? message : ""), code_(code) {}

XException::~XException() = default;

const char* XException::what() const noexcept { return message_.c_str(); }

namespace {
// One buffer per thread: the cache writer's thread and the reading thread may
// throw at the same moment. The exception copies the text before the thread
// can use its buffer again.
thread_local char throwBuffer[1025];
}  // namespace

void XThrow(uint32_t code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(throwBuffer, sizeof throwBuffer, format, args);
    va_end(args);
    throwBuffer[sizeof throwBuffer - 1] = 0;
    throw XException(throwBuffer, code);
}
