#include "XSystemError.h"

#include <cstring>

std::string XSystemError::Text(int error) {
    char buffer[256];
    // The GNU strerror_r: it returns the text, which may or may not be in buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return text != nullptr ? std::string(text) : std::string();
}
