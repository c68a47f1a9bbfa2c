// The rows a recordset holds, packed: each row is one run of bytes inside a
// large block shared with the rows around it, each cell a tag byte and its
// value (integers, floats and dates in their own bytes, text as its UTF-16
// units, converted once when the row is read). A cell that could not be
// converted keeps its status and the driver's records aside. Cells are made
// back into Cells only when they are read. Internal to the ADO stand-in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ado/ResultReader.h"

namespace ado {

class RowStore {
 public:
  // Building a row: BeginRow, one Add per column in order, EndRow.
  void BeginRow();
  void AddCell(const Cell& cell);
  void AddText(const char16_t* units, size_t count);
  // UTF-8 text, made UTF-16 here.
  void AddUtf8Text(const char* bytes, size_t count);
  void EndRow();
  // Forgets a row begun but not ended.
  void AbandonRow();

  size_t RowCount() const { return rows_.size(); }
  // The cell of a row (both within range).
  Cell CellAt(size_t row, size_t column) const;
  // Drops every row; the first block is kept for the rows to come.
  void Clear();
  // Bytes held for the rows: blocks, row index and set-aside records.
  size_t BytesHeld() const;

 private:
  // Finds the start of a column's cell in a row.
  const unsigned char* Locate(size_t row, size_t column) const;

  std::string building_;  // the row being read, moved into a block at EndRow
  struct FreeBlock {
    void operator()(unsigned char* block) const;
  };
  std::vector<std::unique_ptr<unsigned char[], FreeBlock>> blocks_;
  std::vector<size_t> blockSizes_;
  size_t used_ = 0;  // bytes used in the last block
  std::vector<const unsigned char*> rows_;
  std::vector<std::vector<Error>> failures_;  // the records of cells that could not be converted
};

}  // namespace ado
