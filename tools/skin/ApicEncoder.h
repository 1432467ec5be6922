// Turns a PNG picture into the editor's "APIC" picture resource.
//
// An APIC resource is a 36-byte little-endian header (marker, header size,
// kind, bits per pixel, width, height, palette size, pixel offset, palette
// offset), then for 8-bit kinds a palette of 256 entries (blue, green, red, 0)
// at offset 36, then the pixel rows top to bottom without padding:
//
//   kind 0, 8 bits   palette index
//   kind 0, 24 bits  blue, green, red, 0
//   kind 1, 8 bits   palette index, alpha
//   kind 1, 24 bits  blue, green, red, alpha
//   kind 2, 0 bits   coverage (a one-colour font strip, from a grey PNG)
//
// Use:
//   apic::Spec spec{1, 24, 1, 73, 73};
//   std::vector<uint8_t> apic;
//   std::string why;
//   if (!apic::encode(png_bytes, spec, apic, why)) report(why);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace apic {

struct Spec {
  int kind = 0;
  int bits = 0;
  int marker = 1;
  int width = 0;
  int height = 0;
};

constexpr int kHeaderSize = 36;
constexpr int kPaletteEntries = 256;

// RGBA pixels of a decoded PNG, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// Decodes any non-animated PNG to 8-bit RGBA (palette, grey and 16-bit
// pictures expanded). Pictures larger than max_side in either direction are
// refused before their pixels are read. False with a reason on failure.
bool decode_png(const std::vector<uint8_t>& png, Image& out, std::string& reason, int max_side = 16384);

// Checks spec (a kind and bit depth the toolkit reads, a marker that is not
// 0, a positive size).
bool check_spec(const Spec& spec, std::string& reason);

// Encodes png as the APIC resource spec describes. Refused, with the reason:
// a file that is no PNG or cannot be decoded, a size other than spec's, more
// than 256 colours for an 8-bit kind, transparency in an opaque kind, a font
// strip that is not opaque grey.
bool encode(const std::vector<uint8_t>& png, const Spec& spec, std::vector<uint8_t>& out, std::string& reason);

}  // namespace apic
