/*
 * Named constructors, one per VARIANT type. Each starts from Typed, which takes a default Variant
 * (its constructor zeroes llVal) and sets vt, then writes only the union member that vt names.
 * Clear returns a Variant to that empty state.
 */
#include "ado/Variant.h"

#include <utility>

namespace ado {

namespace {

Variant Typed(uint16_t vt) {
  Variant v;
  v.vt = vt;
  return v;
}

}  // namespace

Variant Variant::Null() { return Typed(VT_NULL); }

Variant Variant::I1(int8_t value) {
  Variant v = Typed(VT_I1);
  v.cVal = value;
  return v;
}

Variant Variant::I2(int16_t value) {
  Variant v = Typed(VT_I2);
  v.iVal = value;
  return v;
}

Variant Variant::I4(int32_t value) {
  Variant v = Typed(VT_I4);
  v.lVal = value;
  return v;
}

Variant Variant::Int(int32_t value) {
  Variant v = Typed(VT_INT);
  v.intVal = value;
  return v;
}

Variant Variant::I8(int64_t value) {
  Variant v = Typed(VT_I8);
  v.llVal = value;
  return v;
}

Variant Variant::UI1(uint8_t value) {
  Variant v = Typed(VT_UI1);
  v.bVal = value;
  return v;
}

Variant Variant::UI2(uint16_t value) {
  Variant v = Typed(VT_UI2);
  v.uiVal = value;
  return v;
}

Variant Variant::UI4(uint32_t value) {
  Variant v = Typed(VT_UI4);
  v.ulVal = value;
  return v;
}

Variant Variant::UI8(uint64_t value) {
  Variant v = Typed(VT_UI8);
  v.ullVal = value;
  return v;
}

Variant Variant::R4(float value) {
  Variant v = Typed(VT_R4);
  v.fltVal = value;
  return v;
}

Variant Variant::R8(double value) {
  Variant v = Typed(VT_R8);
  v.dblVal = value;
  return v;
}

Variant Variant::Currency(int64_t tenThousandths) {
  Variant v = Typed(VT_CY);
  // Takes the value already scaled, so 12.34 arrives as 123400.
  v.cyVal = tenThousandths;
  return v;
}

Variant Variant::Date(double oleDate) {
  Variant v = Typed(VT_DATE);
  v.date = oleDate;
  return v;
}

Variant Variant::Bool(bool value) {
  Variant v = Typed(VT_BOOL);
  // VARIANT_TRUE is -1, all bits set, not 1.
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

Variant Variant::Dec(const Decimal& value) {
  Variant v = Typed(VT_DECIMAL);
  v.decVal = value;
  return v;
}

Variant Variant::Bstr(std::u16string text) {
  Variant v = Typed(VT_BSTR);
  v.bstrVal = std::move(text);
  return v;
}

Variant Variant::Bytes(std::vector<uint8_t> bytes) {
  Variant v = Typed(VT_ARRAY | VT_UI1);
  v.parray = std::move(bytes);
  return v;
}

void Variant::Clear() {
  vt = VT_EMPTY;
  llVal = 0;
  decVal = Decimal{};
  // Swapping with empty containers releases their capacity, which clear() would keep.
  std::u16string().swap(bstrVal);
  std::vector<uint8_t>().swap(parray);
}

}  // namespace ado
