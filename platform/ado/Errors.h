// A connection's Errors collection: the driver's records for the last operation
// that reported any (cleared when the connection or a recordset on it opens).
// Errors that ADO raises itself (no current record, closed object, ...) never
// appear here, as in ADO. Plain value type: a snapshot.
#pragma once

#include <cstdint>
#include <vector>

#include "ado/Error.h"
#include "ado/Variant.h"

namespace ado {

class Errors {
 public:
  Errors() = default;
  explicit Errors(std::vector<Error> items) : items_(std::move(items)) {}

  int32_t GetCount() const { return static_cast<int32_t>(items_.size()); }

  // The error at a 0-based index given as an integer VARIANT; throws ComError
  // adErrItemNotFound for an index out of range or of another type.
  const Error& GetItem(const Variant& index) const;

 private:
  std::vector<Error> items_;
};

}  // namespace ado
