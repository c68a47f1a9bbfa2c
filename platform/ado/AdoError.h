// The errors that ADO raises itself, with ADO's numbers and texts, and the
// reading of a collection index. Internal to the ADO stand-in.
#pragma once

#include <cstdint>

#include "ado/AdoTypes.h"
#include "ado/Variant.h"

namespace ado {

class AdoError {
 public:
  // Throws ComError with HRESULT 0x800A0000 + error and ADO's text for it.
  [[noreturn]] static void Raise(ErrorValue error, const char16_t* source);

  // The integer held by an index VARIANT (any integer type); false for other types.
  static bool Ordinal(const Variant& index, int64_t& ordinal);
};

}  // namespace ado
