/*
 * Holds a failing HRESULT with its Source and Description. The constructor also converts the
 * description to the ANSI code page, so what() can return it without converting. ErrorMessage
 * derives its text from the code alone.
 */
#include "ado/ComError.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

#include "XCodePage.h"

namespace ado {

ComError::ComError(HRESULT hr, std::u16string source, std::u16string description)
    : hr_(hr),
      source_(std::move(source)),
      description_(std::move(description)),
      what_(XCodePage::Utf16ToWin(description_)) {}

std::string ComError::ErrorMessage() const {
  const uint32_t code = static_cast<uint32_t>(hr_);
  switch (code) {
    case 0x80004005u: return "Unspecified error";
    case 0x8000FFFFu: return "Catastrophic failure";
    case 0x80004001u: return "Not implemented";
    case 0x8007000Eu: return "Not enough memory resources are available to complete this operation.";
    case 0x80070057u: return "The parameter is incorrect.";
    default: break;
  }
  // In the dispatch range the number counts from the base, so 0x80040E14 reads "IDispatch error
  // #3092". Either text fits the 64 bytes.
  char text[64];
  if (code >= 0x80040200u && code <= 0x8004FFFFu)
    std::snprintf(text, sizeof text, "IDispatch error #%" PRIu32, code - 0x80040200u);
  else
    std::snprintf(text, sizeof text, "Unknown error 0x%" PRIX32, code);
  return text;
}

}  // namespace ado
