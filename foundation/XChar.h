// Character classes and case of all code outside Qt. They follow the C locale
// whatever the process locale is: only ASCII letters are letters and change
// case; digits are 0 to 9; white space is space, TAB, LF, VT, FF and CR; bytes
// from 0x80 are none of these. Stored files and sorted orders rely on that.
#pragma once

namespace XChar {

inline bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace XChar
