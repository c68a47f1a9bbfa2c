// The Fields collection of a recordset: its columns, by 0-based ordinal. It
// refers to the recordset (a counted reference), so it always shows its current
// state: a closed recordset has no fields.
#pragma once

#include <cstdint>
#include <memory>

#include "ado/Field.h"
#include "ado/Variant.h"

namespace ado {

class Recordset;

class Fields {
 public:
  explicit Fields(std::shared_ptr<Recordset> recordset) : recordset_(std::move(recordset)) {}

  int32_t GetCount() const;
  // The field at an ordinal given as an integer VARIANT (VT_I2 and the like);
  // adErrItemNotFound for an ordinal past the last field or another index type.
  Field GetItem(const Variant& index) const;

 private:
  std::shared_ptr<Recordset> recordset_;
};

}  // namespace ado
