// The error that an ADO call raises: a failing HRESULT with the Source and the
// Description of the error information, as COM's _com_error carries them.
//
// It is deliberately not an XException: the data-access layer catches it at each
// call and decides what becomes of it; one it does not catch reaches the task's
// execution wrapper as an exception of another kind. Plain value type.
#pragma once

#include <exception>
#include <string>

#include "ado/AdoTypes.h"

namespace ado {

class ComError : public std::exception {
 public:
  ComError(HRESULT hr, std::u16string source, std::u16string description);

  HRESULT Error() const { return hr_; }
  const std::u16string& Source() const { return source_; }
  const std::u16string& Description() const { return description_; }

  // The system's text for the HRESULT (ANSI code page, no line end): its own text
  // for the common COM codes, "IDispatch error #n" for the codes of the dispatch
  // range (0x80040200 to 0x8004FFFF, n counted from its start), otherwise
  // "Unknown error 0x" and the code in hexadecimal.
  std::string ErrorMessage() const;

  // The description in the ANSI code page.
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  HRESULT hr_;
  std::u16string source_;
  std::u16string description_;
  std::string what_;
};

}  // namespace ado
