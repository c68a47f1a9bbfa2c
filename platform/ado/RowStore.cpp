/*
 * Packs a recordset's rows into large byte blocks and rebuilds single cells only when they are
 * read. A row is built in building_ by BeginRow, then one AddCell, AddText or AddUtf8Text per
 * column in order, then EndRow. EndRow copies the bytes into the last block and records the row's
 * start in rows_; AbandonRow drops a half-built row instead. Each cell is a tag byte followed by
 * its value with no padding, so CellAt reaches a column by skipping the earlier cells from the
 * row's start. Failed cells keep only their status and an index into failures_, where their
 * records are held.
 */
#include "ado/RowStore.h"

#include <sys/mman.h>

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace ado {

namespace {

// The tag byte in front of each cell.
enum Tag : unsigned char {
  // Tags 0 to 5 never meet the kFixed range: FixedSize is nonzero only for vt 2 to 22, so fixed
  // tags run from 34 to 54 and fit in a byte.
  kFailed = 0,  // int32 status, uint32 index of its records
  kNull = 1,
  kEmpty = 2,
  kText = 3,    // uint32 count, the UTF-16 units
  kBytes = 4,   // uint32 count, the bytes
  kOther = 5,   // uint16 vt, int32 actual size, the Variant's value bytes (a form no reader makes)
  kFixed = 32,  // kFixed + vt: the value in the bytes of its type, its size the actual size
};

// The bytes of a fixed-size VARIANT type; 0 for the others.
size_t FixedSize(uint16_t vt) {
  // This size decides which values get a compact kFixed cell and how many bytes Skip and SetFixed
  // move over; VT_DECIMAL takes the whole struct, padding included.
  switch (vt) {
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_R4: return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE: return 8;
    case VT_DECIMAL: return sizeof(Decimal);
    default: return 0;
  }
}

// The address of a fixed value inside the Variant; all union members share it.
const void* FixedBytes(const Variant& v) { return &v.decVal; }

// Copies the number of bytes that FixedSize gives for vt into the member that vt names; for any
// other vt, such as the VT_EMPTY a kOther cell may carry, only the tag is set and the value stays
// as constructed.
void SetFixed(Variant& v, uint16_t vt, const unsigned char* p) {
  v.vt = vt;
  switch (vt) {
    case VT_I1: std::memcpy(&v.cVal, p, 1); break;
    case VT_UI1: std::memcpy(&v.bVal, p, 1); break;
    case VT_I2: std::memcpy(&v.iVal, p, 2); break;
    case VT_UI2: std::memcpy(&v.uiVal, p, 2); break;
    case VT_BOOL: std::memcpy(&v.boolVal, p, 2); break;
    case VT_I4: std::memcpy(&v.lVal, p, 4); break;
    case VT_INT: std::memcpy(&v.intVal, p, 4); break;
    case VT_UI4: std::memcpy(&v.ulVal, p, 4); break;
    case VT_R4: std::memcpy(&v.fltVal, p, 4); break;
    case VT_I8: std::memcpy(&v.llVal, p, 8); break;
    case VT_UI8: std::memcpy(&v.ullVal, p, 8); break;
    case VT_CY: std::memcpy(&v.cyVal, p, 8); break;
    case VT_R8: std::memcpy(&v.dblVal, p, 8); break;
    case VT_DATE: std::memcpy(&v.date, p, 8); break;
    case VT_DECIMAL: std::memcpy(&v.decVal, p, sizeof(Decimal)); break;
    default: break;
  }
}

// Put and Get move values by byte copy in host order, because cells sit at any offset with no
// padding; Get advances the cursor, so fields are read back in the order Put wrote them.
template <typename T>
void Put(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
T Get(const unsigned char*& p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  p += sizeof value;
  return value;
}

// The bytes of the cell at p; p moves past it.
void Skip(const unsigned char*& p) {
  const unsigned char tag = *p++;
  switch (tag) {
    // Eight bytes: the int32 status and the uint32 record index.
    case kFailed: p += 8; return;
    case kNull:
    case kEmpty: return;
    case kText: p += size_t(Get<uint32_t>(p)) * sizeof(char16_t); return;
    case kBytes: p += Get<uint32_t>(p); return;
    case kOther: {
      // Get has consumed the uint16 vt; what follows is the int32 actual size and, only for a
      // fixed vt, its value bytes.
      const uint16_t vt = Get<uint16_t>(p);
      p += 4 + FixedSize(vt);
      return;
    }
    default: p += FixedSize(static_cast<uint16_t>(tag - kFixed)); return;
  }
}

const size_t kFirstBlock = 64 * 1024;
// The largest blocks are huge pages where the system has them on request:
// touching a large result page by page costs more than reading it.
const size_t kLargestBlock = 2 * 1024 * 1024;

unsigned char* NewBlock(size_t size) {
  // Only a block of exactly kLargestBlock is aligned to 2 MiB so that a huge page can back it; a
  // larger block made for one oversized row comes from malloc like every smaller one. madvise is
  // only advice, and its result is ignored.
  if (size != kLargestBlock) return static_cast<unsigned char*>(std::malloc(size));
  void* block = std::aligned_alloc(kLargestBlock, kLargestBlock);
#ifdef MADV_HUGEPAGE
  if (block != nullptr) madvise(block, kLargestBlock, MADV_HUGEPAGE);
#endif
  return static_cast<unsigned char*>(block);
}

}  // namespace

// std::free releases memory from both malloc and aligned_alloc, so one deleter serves every block.
void RowStore::FreeBlock::operator()(unsigned char* block) const { std::free(block); }

void RowStore::BeginRow() { building_.clear(); }

void RowStore::AddCell(const Cell& cell) {
  const Variant& v = cell.value;
  // A cell that is not adFieldOK keeps no value: its status and an index into failures_ stand in
  // for it. The index is the size before the push, so it is the position of the pushed records.
  if (cell.status != adFieldOK) {
    building_.push_back(char(kFailed));
    Put<int32_t>(building_, cell.status);
    Put<uint32_t>(building_, static_cast<uint32_t>(failures_.size()));
    failures_.push_back(cell.errors);
    return;
  }
  if (v.vt == VT_NULL && cell.actualSize == 0) {
    building_.push_back(char(kNull));
  } else if (v.vt == VT_EMPTY && cell.actualSize == 0) {
    building_.push_back(char(kEmpty));
  } else if (v.vt == VT_BSTR && cell.actualSize == static_cast<int32_t>(v.bstrVal.size())) {
    AddText(v.bstrVal.data(), v.bstrVal.size());
  } else if (v.vt == (VT_ARRAY | VT_UI1) && cell.actualSize == static_cast<int32_t>(v.parray.size())) {
    building_.push_back(char(kBytes));
    Put<uint32_t>(building_, static_cast<uint32_t>(v.parray.size()));
    building_.append(reinterpret_cast<const char*>(v.parray.data()), v.parray.size());
  } else if (FixedSize(v.vt) != 0 && cell.actualSize == static_cast<int32_t>(FixedSize(v.vt))) {
    building_.push_back(char(kFixed + v.vt));
    building_.append(static_cast<const char*>(FixedBytes(v)), FixedSize(v.vt));
  } else {
    building_.push_back(char(kOther));
    Put<uint16_t>(building_, FixedSize(v.vt) != 0 ? v.vt : uint16_t(VT_EMPTY));
    Put<int32_t>(building_, cell.actualSize);
    building_.append(static_cast<const char*>(FixedBytes(v)), FixedSize(v.vt));
  }
}

void RowStore::AddText(const char16_t* units, size_t count) {
  building_.push_back(char(kText));
  Put<uint32_t>(building_, static_cast<uint32_t>(count));
  building_.append(reinterpret_cast<const char*>(units), count * sizeof(char16_t));
}

void RowStore::AddUtf8Text(const char* bytes, size_t count) {
  // Pure ASCII is widened byte by byte, one unit per byte, without building a QString. Anything
  // else goes through QString::fromUtf8, whose unit count can be below the byte count: "café" is 5
  // bytes and 4 units.
  const bool ascii = std::all_of(bytes, bytes + count, [](char c) { return (c & 0x80) == 0; });
  if (!ascii) {
    const QString text = QString::fromUtf8(bytes, static_cast<int>(count));
    AddText(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
    return;
  }
  building_.push_back(char(kText));
  Put<uint32_t>(building_, static_cast<uint32_t>(count));
  const size_t start = building_.size();
  building_.resize(start + count * sizeof(char16_t));
  char* out = &building_[start];
  for (size_t i = 0; i < count; ++i) {
    const char16_t unit = static_cast<unsigned char>(bytes[i]);
    std::memcpy(out + i * sizeof(char16_t), &unit, sizeof unit);
  }
}

void RowStore::EndRow() {
  const size_t size = building_.size();
  if (blocks_.empty() || used_ + size > blockSizes_.back()) {
    // Blocks grow with the result, so that a small result stays small.
    size_t next = blocks_.empty() ? kFirstBlock : std::min(blockSizes_.back() * 2, kLargestBlock);
    // Block sizes run 64 KiB, 128 KiB and so on, doubling up to 2 MiB, then stay at 2 MiB. A row
    // longer than that gets a block of its own size, and the block after it falls back to 2 MiB.
    next = std::max(next, size);
    unsigned char* block = NewBlock(next);
    if (block == nullptr) throw std::bad_alloc();
    // Blocks are never moved or resized, so the pointers in rows_ into earlier blocks stay valid
    // as new blocks are added.
    blocks_.emplace_back(block);
    blockSizes_.push_back(next);
    used_ = 0;
  }
  unsigned char* start = blocks_.back().get() + used_;
  if (size != 0) std::memcpy(start, building_.data(), size);
  used_ += size;
  rows_.push_back(start);
  building_.clear();
}

void RowStore::AbandonRow() { building_.clear(); }

const unsigned char* RowStore::Locate(size_t row, size_t column) const {
  const unsigned char* p = rows_[row];
  // Cells vary in length, so reaching a column costs one Skip per earlier column; neither row nor
  // column is checked.
  for (size_t c = 0; c < column; ++c) Skip(p);
  return p;
}

Cell RowStore::CellAt(size_t row, size_t column) const {
  const unsigned char* p = Locate(row, column);
  Cell cell;
  const unsigned char tag = *p++;
  switch (tag) {
    case kFailed: {
      cell.status = Get<int32_t>(p);
      cell.errors = failures_[Get<uint32_t>(p)];
      break;
    }
    case kNull: cell.value = Variant::Null(); break;
    case kEmpty: break;
    case kText: {
      const uint32_t count = Get<uint32_t>(p);
      cell.value.vt = VT_BSTR;
      cell.value.bstrVal.resize(count);
      if (count != 0) std::memcpy(&cell.value.bstrVal[0], p, count * sizeof(char16_t));
      cell.actualSize = static_cast<int32_t>(count);
      break;
    }
    case kBytes: {
      const uint32_t count = Get<uint32_t>(p);
      cell.value.vt = VT_ARRAY | VT_UI1;
      cell.value.parray.assign(p, p + count);
      cell.actualSize = static_cast<int32_t>(count);
      break;
    }
    case kOther: {
      const uint16_t vt = Get<uint16_t>(p);
      cell.actualSize = Get<int32_t>(p);
      SetFixed(cell.value, vt, p);
      break;
    }
    default: {
      const uint16_t vt = static_cast<uint16_t>(tag - kFixed);
      SetFixed(cell.value, vt, p);
      cell.actualSize = static_cast<int32_t>(FixedSize(vt));
      break;
    }
  }
  return cell;
}

void RowStore::Clear() {
  rows_.clear();
  failures_.clear();
  building_.clear();
  // Only the first block survives, and its size becomes the start of the doubling again; with
  // used_ at 0, new rows overwrite it from its start.
  if (blocks_.size() > 1) {
    blocks_.resize(1);
    blockSizes_.resize(1);
  }
  used_ = 0;
}

size_t RowStore::BytesHeld() const {
  // Counts whole block sizes rather than used bytes, the row index by its capacity, and for each
  // record list its vector plus sizeof(Error) per reserved slot; building_ is left out.
  size_t bytes = rows_.capacity() * sizeof(const unsigned char*);
  for (size_t size : blockSizes_) bytes += size;
  for (const auto& errors : failures_) bytes += sizeof errors + errors.capacity() * sizeof(Error);
  return bytes;
}

}  // namespace ado
