// The one bounds-checked reader of outside bytes on the plug-in side (host
// chunks, bank files, bank resources). Every read says whether the bytes were
// there; nothing is read beyond the given length. Integers are big-endian.
//
//   mppi::RecordReader rd(data_ptr, len);
//   int32_t n;
//   if (!rd.read_i32(n) || n < 0) return refused;
#pragma once

#include <cstddef>
#include <cstdint>

namespace mppi {

class RecordReader {
 public:
  RecordReader(const void* data_ptr, size_t len) : _data_ptr(static_cast<const uint8_t*>(data_ptr)), _len(len) {}

  size_t get_pos() const { return _pos; }
  size_t get_len() const { return _len; }
  size_t get_remaining() const { return _len - _pos; }
  // Moves to pos; false (position unchanged) when pos lies beyond the end.
  bool seek(size_t pos);
  // True when len bytes from pos lie within the data.
  bool has(size_t pos, size_t len) const { return pos <= _len && len <= _len - pos; }

  bool read_u8(uint8_t& val);
  bool read_u16(uint16_t& val);
  bool read_i16(int16_t& val);
  bool read_u32(uint32_t& val);
  bool read_i32(int32_t& val);
  bool read_f32(float& val);
  bool read_bytes(void* dst_ptr, size_t len);
  // The bytes at the current position, when len of them are there.
  const uint8_t* peek(size_t len) const { return has(_pos, len) ? _data_ptr + _pos : nullptr; }

 private:
  const uint8_t* _data_ptr;
  size_t _len;
  size_t _pos = 0;
};

// Big-endian stores into a buffer the caller sized.
void store_u16_be(uint8_t* dst_ptr, uint16_t val);
void store_u32_be(uint8_t* dst_ptr, uint32_t val);
void store_f32_be(uint8_t* dst_ptr, float val);
uint32_t load_u32_be(const uint8_t* src_ptr);

}  // namespace mppi
