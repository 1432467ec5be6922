// A 16-byte globally unique identifier, held in the order in which its text
// form writes it (the first three groups big-endian, as in the standard text
// form of a UUID), so comparing the bytes compares the texts.
//
//   nuv::sys::Guid id;
//   if (id.generate() == 0) {
//     std::string name;
//     id.to_string(name, false, false);   // 32 lower-case digits
//   }
#pragma once

#include <cstdint>
#include <string>

namespace nuv::sys {

class Guid {
 public:
  static constexpr int ERR_GENERATE = -2976;

  Guid();
  Guid(const Guid& other);
  Guid& operator=(const Guid& other);
  // From and into a plain 16-byte record, the bytes unchanged.
  explicit Guid(const unsigned char (&bytes)[16]);
  void copy_to(unsigned char (&bytes)[16]) const;
  virtual ~Guid() = default;

  const unsigned char* get_bytes() const { return _bytes; }
  unsigned char* use_bytes() { return _bytes; }

  // Fills the bytes with a new random identifier: 0, or -2976 (logged, the
  // bytes unchanged) when the system cannot make one.
  int generate();

  // Two hexadecimal digits per byte, grouped 8-4-4-4-12 with dashes when
  // asked.
  void to_string(std::string& out, bool upper_case, bool with_dashes) const;
  // Reads exactly 32 hexadecimal digits of either case, dashes anywhere
  // skipped. Any other text answers false and leaves the bytes unchanged.
  bool from_string(const std::string& text);

  bool operator==(const Guid& other) const;
  bool operator!=(const Guid& other) const { return !(*this == other); }
  // The first differing byte decides, as an unsigned value.
  bool operator<(const Guid& other) const;

 private:
  unsigned char _bytes[16];
};

// The value of one hexadecimal digit (the character turned to upper case,
// then '0'..'9' give 0..9 and a letter its code minus 55); -1 for a
// character that is no hexadecimal digit.
int conv_hex_digit(char c);

// 16-bit and 32-bit values in big-endian byte order (also in place).
uint16_t conv_to_big_endian(uint16_t value);
uint32_t conv_to_big_endian(uint32_t value);
void make_big_endian(uint16_t& value);
void make_big_endian(uint32_t& value);

}  // namespace nuv::sys
