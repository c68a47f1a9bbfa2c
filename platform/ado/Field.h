// One column of a recordset. It refers to the recordset (a counted reference)
// and reads the current record at each call, as ADO's Field does: nothing is
// cached in it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ado/Variant.h"

namespace ado {

class Recordset;

class Field {
 public:
  // The value in the current record: VT_NULL for NULL, VT_BSTR (UTF-16) for
  // text, VT_ARRAY | VT_UI1 for binary, VT_DATE for dates and times, VT_DECIMAL
  // for decimal and numeric columns, the integer and floating types otherwise.
  // SQLite keeps any value in any column: there an integer that the column's
  // type cannot hold comes as VT_I8, and what a number column holds that is no
  // number of its kind (text, a real in an integer column) as VT_BSTR.
  // adErrNoCurrentRecord at BOF or EOF; a value that could not be converted
  // raises the driver's error (in the connection's Errors) and shows in Status.
  Variant GetValue() const;
  // FieldStatusEnum for the current record: adFieldOK, adFieldCantConvertValue or
  // adFieldDataOverflow. adFieldOK when there is no current record; never raises.
  int32_t GetStatus() const;
  // FieldAttributeEnum bits: adFldLong for long text and binary, adFldFixed,
  // adFldIsNullable and adFldMayBeNull.
  int32_t GetAttributes() const;
  // Length of the value in the current record: bytes of binary, UTF-16 units of
  // text, 0 for NULL.
  int32_t GetActualSize() const;
  // The next `length` bytes (binary, VT_ARRAY | VT_UI1) or UTF-16 units (text,
  // VT_BSTR) of a long value, continuing where the last call on this record
  // stopped; VT_NULL when nothing is left. adErrIllegalOperation without adFldLong.
  Variant GetChunk(int32_t length) const;
  const std::u16string& GetName() const;
  // DataTypeEnum.
  int32_t GetType() const;

 private:
  friend class Fields;
  Field(std::shared_ptr<Recordset> recordset, int32_t ordinal) : recordset_(std::move(recordset)), ordinal_(ordinal) {}

  std::shared_ptr<Recordset> recordset_;
  int32_t ordinal_;
};

}  // namespace ado
