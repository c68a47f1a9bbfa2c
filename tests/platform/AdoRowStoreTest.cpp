// The packed rows of a recordset: every kind of cell comes back as it went in
// (value, type, actual size, status and records), text converted from UTF-8
// exactly as Qt converts it, rows larger than a block, and a store emptied
// for the next row.
#include <gtest/gtest.h>

#include <QString>
#include <cstring>
#include <string>
#include <vector>

#include "ado/AdoTypes.h"
#include "ado/RowStore.h"

using namespace ado;

namespace {

// Only the value and actual size are set; status and errors keep the defaults of a
// default-constructed Cell.
Cell Valued(Variant value, int32_t size) {
  Cell cell;
  cell.value = std::move(value);
  cell.actualSize = size;
  return cell;
}

// The type is checked with a fatal assertion, so on a mismatch this helper returns before
// comparing the values.
void ExpectSame(const Cell& want, const Cell& got, size_t column) {
  SCOPED_TRACE(column);
  EXPECT_EQ(want.status, got.status);
  EXPECT_EQ(want.actualSize, got.actualSize);
  ASSERT_EQ(want.value.vt, got.value.vt);
  EXPECT_EQ(want.value.bstrVal, got.value.bstrVal);
  EXPECT_EQ(want.value.parray, got.value.parray);
  // Decimals are compared field by field; every other kind is compared through llVal, the bstrVal
  // and parray checks above applying to all kinds.
  if (want.value.vt == VT_DECIMAL) {
    EXPECT_EQ(want.value.decVal.scale, got.value.decVal.scale);
    EXPECT_EQ(want.value.decVal.sign, got.value.decVal.sign);
    EXPECT_EQ(want.value.decVal.hi32, got.value.decVal.hi32);
    EXPECT_EQ(want.value.decVal.lo64, got.value.decVal.lo64);
  } else {
    EXPECT_EQ(want.value.llVal, got.value.llVal);
  }
  ASSERT_EQ(want.errors.size(), got.errors.size());
  // Errors are compared by count and then by description alone.
  for (size_t i = 0; i < want.errors.size(); ++i) EXPECT_EQ(want.errors[i].GetDescription(), got.errors[i].GetDescription());
}

TEST(AdoRowStore, EveryKindOfCellComesBackAsItWentIn) {
  Decimal decimal{2, Decimal::DECIMAL_NEG, 7, 0x123456789abcdefULL};
  // A cell with no value, an overflow status and one error record, to show that status and errors
  // are stored apart from the value.
  Cell failed;
  failed.status = adFieldDataOverflow;
  failed.errors = {Error(DB_E_DATAOVERFLOW, u"too big", u"ODBC", u"22003", 0)};
  const std::vector<Cell> cells = {
      Valued(Variant::Null(), 0),
      Valued(Variant(), 0),
      Valued(Variant::UI1(255), 1),
      Valued(Variant::I2(-32768), 2),
      Valued(Variant::UI2(65535), 2),
      Valued(Variant::I4(-2147483647 - 1), 4),
      Valued(Variant::UI4(4294967295u), 4),
      Valued(Variant::I8(-9223372036854775807LL - 1), 8),
      Valued(Variant::UI8(18446744073709551615ULL), 8),
      Valued(Variant::R4(1.5f), 4),
      Valued(Variant::R8(-2.25), 8),
      Valued(Variant::Bool(true), 2),
      Valued(Variant::Date(45000.75), 8),
      Valued(Variant::Dec(decimal), sizeof(Decimal)),
      Valued(Variant::Bstr(u""), 0),
      Valued(Variant::Bstr(u"Grüße \U0001F600"), 8),
      Valued(Variant::Bytes({0, 1, 2, 255}), 4),
      Valued(Variant::Bytes({}), 0),
      failed,
      // A form the reader never makes is still kept as it is.
      Valued(Variant::I4(7), 3),
  };
  RowStore store;
  // The same cells are written into three rows, so that a row leaking into the next one shows up
  // as a mismatch.
  for (int row = 0; row < 3; ++row) {
    store.BeginRow();
    for (const Cell& cell : cells) store.AddCell(cell);
    store.EndRow();
  }
  ASSERT_EQ(3u, store.RowCount());
  for (size_t row = 0; row < 3; ++row)
    for (size_t c = 0; c < cells.size(); ++c) ExpectSame(cells[c], store.CellAt(row, c), c);
}

// The expected text is worked out by QString::fromUtf8 while the test runs, so an invalid byte or
// an embedded NUL must come back exactly as Qt decodes it; the size is in UTF-16 units, for
// example 11 for "plain ASCII".
TEST(AdoRowStore, Utf8TextBecomesWhatQtMakesOfIt) {
  const std::vector<std::string> texts = {"", "plain ASCII", "caf\xc3\xa9", "\xf0\x9f\x98\x80", "bad \xff byte",
                                          std::string("nul\0inside", 10)};
  RowStore store;
  store.BeginRow();
  // The length is passed explicitly, so the NUL in the last text and everything after it are
  // stored.
  for (const std::string& text : texts) store.AddUtf8Text(text.data(), text.size());
  store.EndRow();
  for (size_t c = 0; c < texts.size(); ++c) {
    const std::u16string want =
        QString::fromUtf8(texts[c].data(), static_cast<int>(texts[c].size())).toStdU16String();
    ExpectSame(Valued(Variant::Bstr(want), static_cast<int32_t>(want.size())), store.CellAt(0, c), c);
  }
}

TEST(AdoRowStore, RowsLargerThanABlockAndAClearedStore) {
  RowStore store;
  const std::u16string big(3 * 1024 * 1024, u'x');  // 6 MiB of UTF-16, beyond any block
  for (int row = 0; row < 3; ++row) {
    store.BeginRow();
    store.AddCell(Valued(Variant::I4(row), 4));
    // Only the middle row holds the whole text; rows 0 and 2 store its first 3 units, so short
    // rows follow a large one.
    store.AddText(big.data(), row == 1 ? big.size() : 3);
    store.EndRow();
  }
  ASSERT_EQ(3u, store.RowCount());
  for (size_t row = 0; row < 3; ++row) {
    EXPECT_EQ(static_cast<int32_t>(row), store.CellAt(row, 0).value.lVal);
    EXPECT_EQ(row == 1 ? big : big.substr(0, 3), store.CellAt(row, 1).value.bstrVal);
  }
  // Six MiB of UTF-16 is 3 * 1024 * 1024 units at 2 bytes each, 6,291,456 bytes, which the store
  // must hold at least.
  EXPECT_GE(store.BytesHeld(), big.size() * 2);

  // A row abandoned halfway leaves no trace; a cleared store starts over.
  store.BeginRow();
  store.AddCell(Valued(Variant::I4(99), 4));
  // The half-built row with 99 is dropped before Clear, and the store must then take a new row as
  // its first.
  store.AbandonRow();
  store.Clear();
  EXPECT_EQ(0u, store.RowCount());
  store.BeginRow();
  store.AddCell(Valued(Variant::I4(5), 4));
  store.EndRow();
  ASSERT_EQ(1u, store.RowCount());
  EXPECT_EQ(5, store.CellAt(0, 0).value.lVal);
  // After Clear the large text's memory is no longer counted, leaving less than 1 MiB.
  EXPECT_LT(store.BytesHeld(), size_t(1024 * 1024));
}

}  // namespace
