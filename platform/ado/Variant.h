// A value as ADO hands it over: a VARIANT with the OLE Automation type numbers.
//
// Like the COM structure, `vt` names the type and exactly one member holds the
// value. Text (VT_BSTR) is UTF-16 in `bstrVal`, as a BSTR is, so the caller turns
// it into the ANSI code page itself; a byte array (VT_ARRAY | VT_UI1) is in
// `parray`. A copy is a deep copy; `Clear` is VariantClear. Plain value type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ado {

enum VarType : uint16_t {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_BOOL = 11,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_ARRAY = 0x2000,
};

// VARIANT_BOOL values.
constexpr int16_t VARIANT_TRUE = -1;
constexpr int16_t VARIANT_FALSE = 0;

// The DECIMAL layout: a 96-bit unsigned magnitude (hi32:lo64) divided by ten to
// the power of `scale`, negative when `sign` has DECIMAL_NEG set.
struct Decimal {
  static constexpr uint8_t DECIMAL_NEG = 0x80;
  uint8_t scale;
  uint8_t sign;
  uint32_t hi32;
  uint64_t lo64;
};

struct Variant {
  uint16_t vt = VT_EMPTY;
  union {
    int8_t cVal;
    uint8_t bVal;
    int16_t iVal;
    uint16_t uiVal;
    int32_t lVal;
    uint32_t ulVal;
    int32_t intVal;
    int64_t llVal;
    uint64_t ullVal;
    float fltVal;
    double dblVal;
    int64_t cyVal;    // currency: the value times 10000
    double date;      // OLE date: days since 1899-12-30, time as the fraction
    int16_t boolVal;  // VARIANT_TRUE or VARIANT_FALSE
    Decimal decVal;
  };
  std::u16string bstrVal;
  std::vector<uint8_t> parray;

  Variant() : llVal(0) {}

  static Variant Null();
  static Variant I1(int8_t value);
  static Variant I2(int16_t value);
  static Variant I4(int32_t value);
  static Variant Int(int32_t value);
  static Variant I8(int64_t value);
  static Variant UI1(uint8_t value);
  static Variant UI2(uint16_t value);
  static Variant UI4(uint32_t value);
  static Variant UI8(uint64_t value);
  static Variant R4(float value);
  static Variant R8(double value);
  static Variant Currency(int64_t tenThousandths);
  static Variant Date(double oleDate);
  static Variant Bool(bool value);
  static Variant Dec(const Decimal& value);
  static Variant Bstr(std::u16string text);
  static Variant Bytes(std::vector<uint8_t> bytes);

  // Back to VT_EMPTY, releasing text and array storage (VariantClear).
  void Clear();
};

}  // namespace ado
