/*
 * Reads big-endian integers, floats and raw bytes from a caller's buffer at a moving position, and
 * writes big-endian values into a buffer. Each read first asks has() whether its bytes lie between
 * the position and the length. On false, the output is left alone and the position stays, so reads
 * can be chained with && up to the first failure.
 */
#include "mppi/RecordReader.h"

#include <cstring>

namespace mppi {

// pos equal to the length is allowed; it is the end, where any read of one byte or more fails.
bool RecordReader::seek(size_t pos) {
  if (pos > _len) return false;
  _pos = pos;
  return true;
}

bool RecordReader::read_u8(uint8_t& val) {
  if (!has(_pos, 1)) return false;
  val = _data_ptr[_pos++];
  return true;
}

bool RecordReader::read_u16(uint16_t& val) {
  if (!has(_pos, 2)) return false;
  // The first byte is the high one: 0x12 0x34 gives 0x1234.
  val = static_cast<uint16_t>((_data_ptr[_pos] << 8) | _data_ptr[_pos + 1]);
  _pos += 2;
  return true;
}

bool RecordReader::read_i16(int16_t& val) {
  uint16_t u;
  if (!read_u16(u)) return false;
  // The bits are reinterpreted, so 0xFFFF gives -1.
  val = static_cast<int16_t>(u);
  return true;
}

bool RecordReader::read_u32(uint32_t& val) {
  if (!has(_pos, 4)) return false;
  val = load_u32_be(_data_ptr + _pos);
  _pos += 4;
  return true;
}

bool RecordReader::read_i32(int32_t& val) {
  uint32_t u;
  if (!read_u32(u)) return false;
  val = static_cast<int32_t>(u);
  return true;
}

bool RecordReader::read_f32(float& val) {
  uint32_t u;
  if (!read_u32(u)) return false;
  std::memcpy(&val, &u, sizeof val);
  return true;
}

bool RecordReader::read_bytes(void* dst_ptr, size_t len) {
  if (!has(_pos, len)) return false;
  // A zero length succeeds without touching dst_ptr.
  if (len > 0) std::memcpy(dst_ptr, _data_ptr + _pos, len);
  _pos += len;
  return true;
}

void store_u16_be(uint8_t* dst_ptr, uint16_t val) {
  dst_ptr[0] = static_cast<uint8_t>(val >> 8);
  dst_ptr[1] = static_cast<uint8_t>(val);
}

void store_u32_be(uint8_t* dst_ptr, uint32_t val) {
  dst_ptr[0] = static_cast<uint8_t>(val >> 24);
  dst_ptr[1] = static_cast<uint8_t>(val >> 16);
  dst_ptr[2] = static_cast<uint8_t>(val >> 8);
  dst_ptr[3] = static_cast<uint8_t>(val);
}

void store_f32_be(uint8_t* dst_ptr, float val) {
  uint32_t u;
  std::memcpy(&u, &val, sizeof u);
  store_u32_be(dst_ptr, u);
}

uint32_t load_u32_be(const uint8_t* src_ptr) {
  return (uint32_t(src_ptr[0]) << 24) | (uint32_t(src_ptr[1]) << 16) | (uint32_t(src_ptr[2]) << 8) |
         uint32_t(src_ptr[3]);
}

}  // namespace mppi
