/*
 * Converts XString's Windows-1252 text to and from the UTF-16 strings of the ADO layer.
 */
#include "AdoText.h"

#include <vector>

std::u16string ToAdoText(const XString& text) {
    // Every Windows-1252 byte is one UTF-16 unit.
    std::vector<char16_t> buffer(text.Length() + 1);
    text.WinToWChar(buffer.data(), static_cast<uint32_t>(buffer.size()));
    return std::u16string(buffer.data());
}

XString FromAdoText(const std::u16string& text) {
    XString result;
    result.WCharToWin(text.c_str(), -1, XString::kAnsiCodePage);
    return result;
}
