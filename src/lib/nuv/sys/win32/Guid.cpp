/*
 * Holds a 16-byte identifier that can be made by UuidCreate, written as hex text and read back,
 * and compared byte by byte. generate stores the first three UUID fields most significant byte
 * first, so the bytes follow the order of the text form whatever the host's byte order. to_string
 * and from_string work on those same 16 bytes, so text made by one is read by the other.
 */
#include "nuv/sys/Guid.h"

#include <windows.h>

#include <cctype>
#include <cstring>

#include "nuv/util/log_fmt.h"

namespace nuv::sys {

// A default Guid is all zero bytes.
Guid::Guid() { std::memset(_bytes, 0, sizeof _bytes); }

Guid::Guid(const Guid& other) { std::memcpy(_bytes, other._bytes, sizeof _bytes); }

Guid& Guid::operator=(const Guid& other) {
  std::memcpy(_bytes, other._bytes, sizeof _bytes);
  return *this;
}

Guid::Guid(const unsigned char (&bytes)[16]) { std::memcpy(_bytes, bytes, sizeof _bytes); }

void Guid::copy_to(unsigned char (&bytes)[16]) const { std::memcpy(bytes, _bytes, sizeof _bytes); }

int Guid::generate() {
  UUID uuid;
  const RPC_STATUS status = UuidCreate(&uuid);
  // A local-only identifier is still unique on this machine, which is all
  // that temporary names need.
  if (status != RPC_S_OK && status != RPC_S_UUID_LOCAL_ONLY) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "generate(): Cannot create GUID. Returned status %1%.",
                  static_cast<int>(status));
    return ERR_GENERATE;
  }
  // Example: Data1 0x12345678 lands as bytes 12 34 56 78 in the first four slots. Data4 is already
  // a byte array and is copied as it is.
  const uint32_t data1 = conv_to_big_endian(static_cast<uint32_t>(uuid.Data1));
  const uint16_t data2 = conv_to_big_endian(static_cast<uint16_t>(uuid.Data2));
  const uint16_t data3 = conv_to_big_endian(static_cast<uint16_t>(uuid.Data3));
  std::memcpy(_bytes, &data1, 4);
  std::memcpy(_bytes + 4, &data2, 2);
  std::memcpy(_bytes + 6, &data3, 2);
  std::memcpy(_bytes + 8, uuid.Data4, 8);
  return 0;
}

void Guid::to_string(std::string& out, bool upper_case, bool with_dashes) const {
  out.clear();
  const char* format = upper_case ? "%1m2rw0X%" : "%1m2rw0x%";
  for (int i = 0; i < 16; ++i) {
    char digits[8];
    txt::out::PrintNa print(digits, int(sizeof digits) - 1);
    print.print(format);
    print.arg(static_cast<unsigned>(_bytes[i]));
    out += digits;
    // Dashes after bytes 3, 5, 7 and 9 split the text into groups of 4, 2, 2, 2 and 6 bytes.
    if (with_dashes && (i == 3 || i == 5 || i == 7 || i == 9)) out += '-';
  }
}

// Dashes are skipped wherever they stand; what remains must be exactly 16 pairs of hex digits. An
// odd trailing digit, a 17th pair or a bad digit returns false and leaves the Guid unchanged.
bool Guid::from_string(const std::string& text) {
  unsigned char bytes[16];
  int count = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '-') {
      ++i;
      continue;
    }
    if (count == 16 || i + 1 >= text.size()) return false;
    const int high = conv_hex_digit(text[i]), low = conv_hex_digit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    // Example: "a7" gives 10 * 16 + 7 = 167.
    bytes[count++] = static_cast<unsigned char>(high * 16 + low);
    i += 2;
  }
  if (count != 16) return false;
  std::memcpy(_bytes, bytes, sizeof _bytes);
  return true;
}

bool Guid::operator==(const Guid& other) const { return std::memcmp(_bytes, other._bytes, sizeof _bytes) == 0; }

// memcmp orders by the bytes as unsigned values, with the first byte most significant.
bool Guid::operator<(const Guid& other) const { return std::memcmp(_bytes, other._bytes, sizeof _bytes) < 0; }

int conv_hex_digit(char c) {
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (c >= '0' && c <= '9') return c - '0';
  // Example: 'f' is upper-cased to 'F' (70), which gives 70 - 55 = 15.
  if (c >= 'A' && c <= 'F') return c - 55;
  return -1;
}

uint16_t conv_to_big_endian(uint16_t value) {
  // The bytes are laid out most significant first and copied into the integer's memory, so the
  // result holds big-endian bytes on any host.
  const unsigned char bytes[2] = {static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
  uint16_t out;
  std::memcpy(&out, bytes, 2);
  return out;
}

uint32_t conv_to_big_endian(uint32_t value) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                                  static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
  uint32_t out;
  std::memcpy(&out, bytes, 4);
  return out;
}

void make_big_endian(uint16_t& value) { value = conv_to_big_endian(value); }
void make_big_endian(uint32_t& value) { value = conv_to_big_endian(value); }

}  // namespace nuv::sys
