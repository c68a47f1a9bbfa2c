// Text between the system's narrow strings (the ANSI code page, Windows-1252) and
// the UTF-16 strings the ADO layer takes and gives, as BSTRs are.
#pragma once

#include <string>

#include "XString.h"

std::u16string ToAdoText(const XString& text);
// Up to the first NUL, as a BSTR is read; a character without a Windows-1252
// byte becomes "?".
XString FromAdoText(const std::u16string& text);
