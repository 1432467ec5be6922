/*
 * Implements the bounded reader. load copies a whole table through FreeType in two calls, first to
 * get the size and then to get the bytes. Each byte read spends one unit of budget and returns 0
 * once it is past the end or the budget is gone. The position never wraps.
 */
#include "nuv/ulix/freetype/FontTable.h"

#include <algorithm>
#include <limits>

#include FT_TRUETYPE_TABLES_H

namespace nuv::ulix {

namespace {

// For example, a 1000-byte table allows 1000 * 64 + 65536 = 129536 byte reads.
uint64_t budget_for(size_t size) { return uint64_t(size) * 64 + 65536; }

}  // namespace

bool FontTable::load(FT_Face face, FT_ULong tag) {
  _face = face;
  _data.clear();
  _saved.clear();
  _position = 0;
  if (face == nullptr) return false;
  FT_ULong length = 0;
  // Lengths of unsigned max or more are refused, so the unsigned casts of the size and position
  // cannot truncate.
  if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0 &&
      length < std::numeric_limits<unsigned>::max()) {
    _data.resize(length);
    if (FT_Load_Sfnt_Table(face, tag, 0, _data.data(), &length) != 0) _data.clear();
  }
  _budget = budget_for(_data.size());
  return !_data.empty();
}

void FontTable::assign(const uint8_t* bytes, size_t size) {
  _data.assign(bytes, bytes + size);
  _budget = budget_for(size);
  _saved.clear();
  _position = 0;
}

bool FontTable::seek(unsigned base, unsigned offset) {
  const uint64_t target = uint64_t(base) + offset;
  if (target >= _data.size()) return false;
  _position = static_cast<unsigned>(target);
  return true;
}

void FontTable::skip(unsigned n) {
  // The move saturates: a position of 4294967290 plus 10 stops at 4294967295.
  const unsigned room = std::numeric_limits<unsigned>::max() - _position;
  _position += n < room ? n : room;
}

unsigned FontTable::cap_count(unsigned count, unsigned record_size) const {
  if (record_size == 0) return count;
  // The cap uses the smaller of the bytes left and the budget, so a spent budget caps every count
  // to 0.
  const uint64_t left = std::min<uint64_t>(get_remaining(), _budget);
  const unsigned fit = unsigned(left / record_size);
  return count < fit ? count : fit;
}

uint8_t FontTable::read_u8() {
  uint8_t v = 0;
  if (_budget > 0) {
    --_budget;
    if (_position < _data.size()) v = _data[_position];
  }
  // The position advances even when nothing was read, so a reader that runs past the end still
  // moves forward one byte per call.
  skip(1);
  return v;
}

uint16_t FontTable::read_u16() {
  const uint16_t hi = read_u8();
  return static_cast<uint16_t>(hi << 8 | read_u8());
}

uint32_t FontTable::read_u32() {
  const uint32_t hi = read_u16();
  return hi << 16 | read_u16();
}

void FontTable::pop_position() {
  if (_saved.empty()) return;
  _position = _saved.back();
  _saved.pop_back();
}

}  // namespace nuv::ulix
