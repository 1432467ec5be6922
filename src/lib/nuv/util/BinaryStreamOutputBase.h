// Writes values in big-endian byte order into a byte sink that a derived
// class provides: appended at the end (`write_*`) or at a given offset
// (`write_*_at`). 64-bit integers go as two 32-bit words, the high word
// first; floats and doubles as their IEEE 754 bits; a bool as one byte 1 or
// 0; a string as a 32-bit byte count followed by the bytes, without
// terminator.
//
//   class VectorSink : public nuv::util::BinaryStreamOutputBase { ... };
//   VectorSink out;
//   out.write_int32(2012);
//   out.write_string("abc");   // 00 00 00 03 61 62 63
#pragma once

#include <cstdint>
#include <string>

namespace nuv::util {

class BinaryStreamOutputBase {
 public:
  virtual ~BinaryStreamOutputBase() = default;

  void write_uint8(uint8_t value);
  void write_int8(int8_t value);
  void write_uint16(uint16_t value);
  void write_int16(int16_t value);
  void write_uint32(uint32_t value);
  void write_int32(int32_t value);
  void write_uint64(uint64_t value);
  void write_int64(int64_t value);
  void write_float32(float value);
  void write_float64(double value);
  void write_bool(bool value);
  void write_string(const std::string& value);

  void write_uint8_at(uint8_t value, int position);
  void write_int8_at(int8_t value, int position);
  void write_uint16_at(uint16_t value, int position);
  void write_int16_at(int16_t value, int position);
  void write_uint32_at(uint32_t value, int position);
  void write_int32_at(int32_t value, int position);
  void write_uint64_at(uint64_t value, int position);
  void write_int64_at(int64_t value, int position);
  void write_float32_at(float value, int position);
  void write_float64_at(double value, int position);
  void write_bool_at(bool value, int position);
  void write_string_at(const std::string& value, int position);
  void write_data_at(const void* data, int count, int position);

 protected:
  // `count` new writable bytes at the end of the output (null on failure).
  virtual uint8_t* append_space(int count) = 0;
  // `count` writable bytes at `position` (null on failure).
  virtual uint8_t* access_space(int position, int count) = 0;
  virtual void append_data(const void* data, int count) = 0;

 private:
  void put(uint64_t value, int width);
  void put_at(uint64_t value, int width, int position);
};

}  // namespace nuv::util
