// The system's own text for an error number (errno), as messages quote it after
// the path they name: "No space left on device", "Read-only file system".
// Safe on any thread: each call formats into a buffer of its own.
#pragma once

#include <string>

class XSystemError {
public:
    // The text for error; "Unknown error N" for a number the system has no text for.
    static std::string Text(int error);
};
