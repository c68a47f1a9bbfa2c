// Windows-1252, the "ANSI code page" of the system's narrow strings, and its
// conversions to and from UTF-16 (char16_t) and UTF-8.
//
// This is the one place that knows the code page: XString's WinToWChar and
// WCharToWin, the file layer (paths reach the system as UTF-8) and the ADO
// layer (text from the driver arrives as UTF-8) all convert through it.
// Stateless; safe from any thread.
#pragma once

#include <string>

namespace XCodePage {

// The UTF-16 unit of one Windows-1252 byte. The five bytes that Windows-1252
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the
// same value, as Windows itself does, so every byte round-trips.
char16_t ToUtf16(unsigned char byte);

// The Windows-1252 byte of one UTF-16 unit; '?' when the character has none.
// Sets *mapped (when given) to false in that case.
char FromUtf16(char16_t unit, bool* mapped = nullptr);

std::u16string WinToUtf16(const std::string& text);
std::string Utf16ToWin(const std::u16string& text);

// UTF-8 conversions. Characters outside Windows-1252 become '?'; so do bytes
// that are not valid UTF-8.
std::string WinToUtf8(const std::string& text);
std::string Utf8ToWin(const std::string& text);

}  // namespace XCodePage
