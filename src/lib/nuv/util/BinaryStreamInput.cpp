/*
 * Every fixed-width read goes through `read_bytes`, which checks the bytes left before touching
 * any and assembles them big-endian. The typed readers cast the result, and 64-bit values come as
 * two 32-bit halves. Seeks and skips that go out of range clamp the position and fail.
 */
#include "nuv/util/BinaryStreamInput.h"

#include <cstring>

#include "nuv/util/log_fmt.h"

namespace nuv::util {

BinaryStreamInput::BinaryStreamInput(const void* data, uint32_t size)
    : _data(static_cast<const uint8_t*>(data)), _size(data ? size : 0) {}

// The copy starts at position 0, its member default.
BinaryStreamInput::BinaryStreamInput(const BinaryStreamInput& other) : _data(other._data), _size(other._size) {}

BinaryStreamInput& BinaryStreamInput::operator=(const BinaryStreamInput& other) {
  _data = other._data;
  _size = other._size;
  _position = 0;
  return *this;
}

int BinaryStreamInput::fail(const char* message) {
  if (message) log_fmt(LogMgr::Level_ERROR, NUV_LOG_SRC, __LINE__, "%1%", message);
  return ERR_READ;
}

int BinaryStreamInput::read_bytes(uint64_t& value, int width, const char* message) {
  // The check comes before any byte is read. A 4-byte read with 3 bytes left fails and leaves the
  // position unchanged.
  if (get_remaining() < static_cast<uint32_t>(width)) return fail(message);
  uint64_t result = 0;
  // For example, bytes 0x01 0x02 give 0x0102, which is 258.
  for (int i = 0; i < width; ++i) result = (result << 8) | _data[_position + static_cast<uint32_t>(i)];
  _position += static_cast<uint32_t>(width);
  value = result;
  return 0;
}

template <class T>
int BinaryStreamInput::read_as(T& value, int width, const char* message) {
  uint64_t raw;
  if (read_bytes(raw, width, message) != 0) return ERR_READ;
  value = static_cast<T>(raw);  // modular for the signed types, non-zero is true
  return 0;
}

int BinaryStreamInput::read_uint8(uint8_t& value, const char* message) { return read_as(value, 1, message); }
int BinaryStreamInput::read_int8(int8_t& value, const char* message) { return read_as(value, 1, message); }
int BinaryStreamInput::read_bool(bool& value, const char* message) { return read_as(value, 1, message); }
int BinaryStreamInput::read_uint16(uint16_t& value, const char* message) { return read_as(value, 2, message); }
int BinaryStreamInput::read_int16(int16_t& value, const char* message) { return read_as(value, 2, message); }
int BinaryStreamInput::read_uint32(uint32_t& value, const char* message) { return read_as(value, 4, message); }
int BinaryStreamInput::read_int32(int32_t& value, const char* message) { return read_as(value, 4, message); }
// The `int` receives a value from 0 to 255.
int BinaryStreamInput::read_uint8(int& value, const char* message) { return read_as(value, 1, message); }
int BinaryStreamInput::read_uint32(unsigned long& value, const char* message) { return read_as(value, 4, message); }

// Two 32-bit reads, the high word first: a failure of the second leaves the
// position after the first.
int BinaryStreamInput::read_uint64(uint64_t& value, const char* message) {
  uint64_t high, low;
  if (read_bytes(high, 4, message) != 0 || read_bytes(low, 4, message) != 0) return ERR_READ;
  value = (high << 32) | low;
  return 0;
}

int BinaryStreamInput::read_int64(int64_t& value, const char* message) {
  uint64_t raw;
  if (read_uint64(raw, message) != 0) return ERR_READ;
  value = static_cast<int64_t>(raw);
  return 0;
}

int BinaryStreamInput::read_float64(double& value, const char* message) {
  uint64_t raw;
  if (read_uint64(raw, message) != 0) return ERR_READ;
  // The 64 bits are copied unchanged into the double's storage.
  std::memcpy(&value, &raw, sizeof value);
  return 0;
}

int BinaryStreamInput::read_string(std::string& value, const char* message) {
  uint32_t count;
  if (read_uint32(count, message) != 0) return ERR_READ;
  if (count > get_remaining()) return fail(message);  // the count stays consumed
  // The bytes are copied as they are, with no encoding check.
  value.assign(reinterpret_cast<const char*>(_data + _position), count);
  _position += count;
  return 0;
}

int BinaryStreamInput::read_data(const uint8_t*& data, uint32_t count, const char* message) {
  data = nullptr;
  if (count > get_remaining()) return fail(message);
  data = _data + _position;
  _position += count;
  return 0;
}

// Seeking to exactly `_size` is allowed and means at end. A position beyond it clamps to the end
// and fails.
int BinaryStreamInput::seek(uint32_t position, const char* message) {
  if (position <= _size) {
    _position = position;
    return 0;
  }
  _position = _size;
  return fail(message);
}

// For example, with size 10 and count 4, the position becomes 6. A count of 0 gives the end, and a
// count above the size puts the position at 0 and fails.
int BinaryStreamInput::seek_from_end(uint32_t count, const char* message) {
  if (count <= _size) {
    _position = _size - count;
    return 0;
  }
  _position = 0;
  return fail(message);
}

int BinaryStreamInput::skip(int64_t delta, const char* message) {
  if (delta < 0) {
    // The magnitude is computed in unsigned 64-bit arithmetic. From position 5, a delta of -7
    // gives back = 7, which exceeds 5, so the position goes to 0 and the skip fails.
    uint64_t back = 0 - static_cast<uint64_t>(delta);
    if (back <= _position) {
      _position -= static_cast<uint32_t>(back);
      return 0;
    }
    _position = 0;
    return fail(message);
  }
  // A forward skip past the end clamps to the end and fails.
  if (static_cast<uint64_t>(delta) <= get_remaining()) {
    _position += static_cast<uint32_t>(delta);
    return 0;
  }
  _position = _size;
  return fail(message);
}

}  // namespace nuv::util
