// One sfnt table of a FreeType face, copied into memory and read as a
// big-endian stream with a current position. A reader that follows an offset
// pushes its position, jumps, reads the subtable and pops back.
//
// Every read is checked against the table's bytes: a read that reaches the
// end answers 0 for the missing bytes and never touches memory outside the
// table, so a truncated or hostile table is read as zeros. Readers cap every
// count they take from the font with `cap_count`, so no loop runs longer than
// the bytes left for its records. Offsets may send nested loops over the same
// bytes again and again, so a table also has a budget of bytes to read, a
// generous multiple of its size that real fonts never reach: once it is spent,
// reads answer 0 and counts are capped to 0, and reading ends.
//
//   FontTable table;
//   if (table.load(face, FT_MAKE_TAG('k', 'e', 'r', 'n'))) {
//     unsigned version = table.read_u16();
//     unsigned n = table.cap_count(table.read_u16(), 6);
//   }
//
// A table belongs to one Font and to that Font's thread.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

namespace nuv::ulix {

class FontTable {
 public:
  FontTable() = default;
  virtual ~FontTable() = default;
  FontTable(const FontTable&) = delete;
  FontTable& operator=(const FontTable&) = delete;

  // Copies the table `tag` of the face; false (and no data) when the face is
  // null or has no such table.
  bool load(FT_Face face, FT_ULong tag);
  // Takes the bytes as they are, without a face (tables built by hand).
  void assign(const uint8_t* bytes, size_t size);

  FT_Face get_face() const { return _face; }
  const std::vector<uint8_t>& get_data() const { return _data; }
  unsigned get_size() const { return static_cast<unsigned>(_data.size()); }
  bool is_empty() const { return _data.empty(); }

  unsigned get_position() const { return _position; }
  void set_position(unsigned position) { _position = position; }
  // Sets the position to base + offset; false, with the position unchanged,
  // when that lies at or beyond the end of the table.
  bool seek(unsigned base, unsigned offset);
  // Moves forward by n bytes, stopping at the largest position (no wrap).
  void skip(unsigned n);
  // Bytes between the position and the end (0 past the end).
  unsigned get_remaining() const { return _position < _data.size() ? get_size() - _position : 0; }
  bool is_budget_spent() const { return _budget == 0; }
  // The count, lowered so that count records of record_size bytes fit in
  // the bytes left.
  unsigned cap_count(unsigned count, unsigned record_size) const;

  uint8_t read_u8();
  uint16_t read_u16();
  uint32_t read_u32();
  int16_t read_s16() { return static_cast<int16_t>(read_u16()); }

  void push_position() { _saved.push_back(_position); }
  // Back to the last pushed position; an empty stack leaves it as it is.
  void pop_position();

 private:
  FT_Face _face = nullptr;
  std::vector<uint8_t> _data;
  unsigned _position = 0;
  std::vector<unsigned> _saved;
  uint64_t _budget = 0;
};

}  // namespace nuv::ulix
