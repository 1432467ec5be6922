// Reads big-endian values (the encodings of BinaryStreamOutputBase) from a
// memory range it does not own, with a bounds check on every read: a read
// needs its whole width before the end, a string's byte count is checked
// against the bytes left. Every failing read or move answers -3994 and, when
// a message is given, logs it at level 2.
//
//   nuv::util::BinaryStreamInput in(data, size);
//   int32_t year;
//   if (in.read_int32(year, "Date: Error while reading _year") != 0) return -3994;
#pragma once

#include <cstdint>
#include <string>

namespace nuv::util {

class BinaryStreamInput {
 public:
  static constexpr int ERR_READ = -3994;

  BinaryStreamInput() = default;
  BinaryStreamInput(const void* data, uint32_t size);
  // A copy reads the same range from its start.
  BinaryStreamInput(const BinaryStreamInput& other);
  BinaryStreamInput& operator=(const BinaryStreamInput& other);
  virtual ~BinaryStreamInput() = default;

  int read_uint8(uint8_t& value, const char* message);
  int read_int8(int8_t& value, const char* message);
  int read_bool(bool& value, const char* message);
  int read_uint16(uint16_t& value, const char* message);
  int read_int16(int16_t& value, const char* message);
  int read_uint32(uint32_t& value, const char* message);
  int read_int32(int32_t& value, const char* message);
  int read_uint64(uint64_t& value, const char* message);
  int read_int64(int64_t& value, const char* message);
  int read_float64(double& value, const char* message);
  int read_string(std::string& value, const char* message);
  // A byte into an int, a 32-bit value into an unsigned long.
  int read_uint8(int& value, const char* message);
  int read_uint32(unsigned long& value, const char* message);

  // Points at the next `count` bytes (no copy) and moves past them; null on
  // failure.
  int read_data(const uint8_t*& data, uint32_t count, const char* message);

  int seek(uint32_t position, const char* message);
  int seek_from_end(uint32_t count, const char* message);
  int skip(int64_t delta, const char* message);

  uint32_t get_pos() const { return _position; }
  const uint8_t* get_data_at_pos() const { return _data ? _data + _position : nullptr; }
  uint32_t get_remaining() const { return _data ? _size - _position : 0; }
  bool is_at_end() const { return !_data || _position == _size; }

 private:
  // Reads `width` bytes big-endian into `value`.
  int read_bytes(uint64_t& value, int width, const char* message);
  template <class T>
  int read_as(T& value, int width, const char* message);
  static int fail(const char* message);

  const uint8_t* _data = nullptr;
  uint32_t _size = 0;
  uint32_t _position = 0;
};

}  // namespace nuv::util
