/*
 * Builds Field objects that share the recordset pointer; the count and the range check read the
 * recordset's columns, and a closed recordset counts zero.
 */
#include "ado/Fields.h"

#include "ado/AdoError.h"
#include "ado/Recordset.h"

namespace ado {

int32_t Fields::GetCount() const {
  return recordset_->GetState() == adStateOpen ? static_cast<int32_t>(recordset_->columns_.size()) : 0;
}

Field Fields::GetItem(const Variant& index) const {
  int64_t ordinal = 0;
  if (!AdoError::Ordinal(index, ordinal) || ordinal < 0 || ordinal >= GetCount())
    AdoError::Raise(adErrItemNotFound, u"ADODB.Fields");
  return Field(recordset_, static_cast<int32_t>(ordinal));
}

}  // namespace ado
