/*
 * Looks up an Error by an integer VARIANT index and raises adErrItemNotFound for any other type or
 * an out-of-range index.
 */
#include "ado/Errors.h"

#include "ado/AdoError.h"

namespace ado {

const Error& Errors::GetItem(const Variant& index) const {
  int64_t i = 0;
  if (!AdoError::Ordinal(index, i) || i < 0 || i >= GetCount())
    AdoError::Raise(adErrItemNotFound, u"ADODB.Errors");
  return items_[static_cast<size_t>(i)];
}

}  // namespace ado
