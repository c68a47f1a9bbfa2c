/*
 * Each Field call goes back to the shared Recordset: ColumnAt for column facts and CellAt for the
 * current record's cell, so a closed recordset or a missing record raises there. GetChunk keeps
 * its position in the recordset's per-column offsets, which moving to another record resets.
 */
#include "ado/Field.h"

#include <algorithm>

#include "ado/AdoError.h"
#include "ado/AdoTypes.h"
#include "ado/Connection.h"
#include "ado/OdbcDiagnostics.h"
#include "ado/Recordset.h"

namespace ado {

namespace {

constexpr const char16_t* kSource = u"ADODB.Field";

}  // namespace

Variant Field::GetValue() const {
  Cell cell = recordset_->CellAt(ordinal_, kSource);
  // A cell whose conversion failed carries the driver's records, and raising them here puts them
  // in the connection's Errors.
  if (cell.status != adFieldOK) OdbcDiagnostics::Raise(*recordset_->connection_, cell.errors);
  return std::move(cell.value);
}

int32_t Field::GetStatus() const {
  const Recordset& r = *recordset_;
  // These checks run here so that Status never reaches the checks in CellAt that raise.
  if (r.GetState() != adStateOpen || !r.HasCurrent() || ordinal_ < 0 ||
      static_cast<size_t>(ordinal_) >= r.columns_.size())
    return adFieldOK;
  return r.CellAt(ordinal_, kSource).status;
}

int32_t Field::GetAttributes() const { return recordset_->ColumnAt(ordinal_, kSource).attributes; }

int32_t Field::GetActualSize() const { return recordset_->CellAt(ordinal_, kSource).actualSize; }

Variant Field::GetChunk(int32_t length) const {
  if ((GetAttributes() & adFldLong) == 0) AdoError::Raise(adErrIllegalOperation, kSource);
  if (length < 0) AdoError::Raise(adErrInvalidArgument, kSource);
  const Variant value = GetValue();
  size_t& offset = recordset_->chunkOffsets_[static_cast<size_t>(ordinal_)];
  const size_t count = static_cast<size_t>(length);
  // For example, text of 10 units read with GetChunk(4) gives units 0-3, then 4-7, then 8-9, and
  // then VT_NULL once the offset reaches 10.
  if (value.vt == VT_BSTR && offset < value.bstrVal.size()) {
    Variant chunk = Variant::Bstr(value.bstrVal.substr(offset, count));
    offset += chunk.bstrVal.size();
    return chunk;
  }
  if (value.vt == (VT_ARRAY | VT_UI1) && offset < value.parray.size()) {
    const size_t take = std::min(count, value.parray.size() - offset);
    const auto begin = value.parray.begin() + static_cast<std::ptrdiff_t>(offset);
    offset += take;
    return Variant::Bytes(std::vector<uint8_t>(begin, begin + static_cast<std::ptrdiff_t>(take)));
  }
  return Variant::Null();
}

const std::u16string& Field::GetName() const { return recordset_->ColumnAt(ordinal_, kSource).name; }

int32_t Field::GetType() const { return recordset_->ColumnAt(ordinal_, kSource).type; }

}  // namespace ado
