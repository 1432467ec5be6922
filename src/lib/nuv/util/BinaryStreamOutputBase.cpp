/*
 * Encodes fixed-width values as big-endian bytes for a sink that a derived class supplies. Every
 * typed writer reduces its value to an unsigned bit pattern and a width and passes them to put,
 * which appends at the end, or to put_at, which overwrites at an offset. Both ask the sink for the
 * bytes and fill them with store_big_endian. Strings write a 32-bit length first, then their raw
 * bytes.
 */
#include "nuv/util/BinaryStreamOutputBase.h"

#include <cstring>

namespace nuv::util {
namespace {

// Fills the bytes from last to first with the low byte of value, so width 4 and 0x01020304 give 01
// 02 03 04; bits above the width are dropped.
void store_big_endian(uint8_t* bytes, uint64_t value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    bytes[i] = static_cast<uint8_t>(value);
    value >>= 8;
  }
}

uint32_t bits_of(float value) {
  uint32_t bits;
  // memcpy takes the IEEE 754 bit pattern as it stands, with no numeric conversion.
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

uint64_t bits_of(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

void BinaryStreamOutputBase::put(uint64_t value, int width) {
  // When append_space returns null (failure), the value is dropped with no report.
  if (uint8_t* bytes = append_space(width)) store_big_endian(bytes, value, width);
}

void BinaryStreamOutputBase::put_at(uint64_t value, int width, int position) {
  if (uint8_t* bytes = access_space(position, width)) store_big_endian(bytes, value, width);
}

void BinaryStreamOutputBase::write_uint8(uint8_t value) { put(value, 1); }
// Signed values are cast to the unsigned type of the same width, so -1 goes out as FF, its two's
// complement pattern.
void BinaryStreamOutputBase::write_int8(int8_t value) { put(static_cast<uint8_t>(value), 1); }
void BinaryStreamOutputBase::write_uint16(uint16_t value) { put(value, 2); }
void BinaryStreamOutputBase::write_int16(int16_t value) { put(static_cast<uint16_t>(value), 2); }
void BinaryStreamOutputBase::write_uint32(uint32_t value) { put(value, 4); }
void BinaryStreamOutputBase::write_int32(int32_t value) { put(static_cast<uint32_t>(value), 4); }
void BinaryStreamOutputBase::write_uint64(uint64_t value) { put(value, 8); }
void BinaryStreamOutputBase::write_int64(int64_t value) { put(static_cast<uint64_t>(value), 8); }
void BinaryStreamOutputBase::write_float32(float value) { put(bits_of(value), 4); }
void BinaryStreamOutputBase::write_float64(double value) { put(bits_of(value), 8); }
void BinaryStreamOutputBase::write_bool(bool value) { put(value ? 1 : 0, 1); }

void BinaryStreamOutputBase::write_string(const std::string& value) {
  // The count and the bytes take two separate sink calls, the first through append_space and the
  // second through append_data.
  write_uint32(static_cast<uint32_t>(value.size()));
  append_data(value.data(), static_cast<int>(value.size()));
}

void BinaryStreamOutputBase::write_uint8_at(uint8_t value, int position) { put_at(value, 1, position); }
void BinaryStreamOutputBase::write_int8_at(int8_t value, int position) {
  put_at(static_cast<uint8_t>(value), 1, position);
}
void BinaryStreamOutputBase::write_uint16_at(uint16_t value, int position) { put_at(value, 2, position); }
void BinaryStreamOutputBase::write_int16_at(int16_t value, int position) {
  put_at(static_cast<uint16_t>(value), 2, position);
}
void BinaryStreamOutputBase::write_uint32_at(uint32_t value, int position) { put_at(value, 4, position); }
void BinaryStreamOutputBase::write_int32_at(int32_t value, int position) {
  put_at(static_cast<uint32_t>(value), 4, position);
}
void BinaryStreamOutputBase::write_uint64_at(uint64_t value, int position) { put_at(value, 8, position); }
void BinaryStreamOutputBase::write_int64_at(int64_t value, int position) {
  put_at(static_cast<uint64_t>(value), 8, position);
}
void BinaryStreamOutputBase::write_float32_at(float value, int position) { put_at(bits_of(value), 4, position); }
void BinaryStreamOutputBase::write_float64_at(double value, int position) { put_at(bits_of(value), 8, position); }
void BinaryStreamOutputBase::write_bool_at(bool value, int position) { put_at(value ? 1 : 0, 1, position); }

void BinaryStreamOutputBase::write_string_at(const std::string& value, int position) {
  // The count goes at position and the bytes directly after it, at position + 4.
  write_uint32_at(static_cast<uint32_t>(value.size()), position);
  write_data_at(value.data(), static_cast<int>(value.size()), position + 4);
}

void BinaryStreamOutputBase::write_data_at(const void* data, int count, int position) {
  // A zero or negative count writes nothing, so an empty string writes only its count.
  if (count <= 0) return;
  if (uint8_t* bytes = access_space(position, count)) std::memcpy(bytes, data, static_cast<size_t>(count));
}

}  // namespace nuv::util
