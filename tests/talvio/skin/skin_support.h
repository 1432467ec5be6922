// Helpers of the skin tests: the manifest, and an APIC reader of their own
// that checks every offset before it reads (the skin table is the editor's
// own, TalvioSkin.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skin_test {

std::vector<uint8_t> read_bytes(const std::string& path);

struct ManifestEntry {
  std::string name;
  int kind = 0;
  int bits = 0;
  int marker = 0;
  int width = 0;
  int height = 0;
};

// The manifest's entries in order; empty when the file cannot be read.
std::vector<ManifestEntry> read_manifest(const std::string& path);

struct ApicHeader {
  int32_t marker = 0, header_size = 0, kind = 0, bpp = 0, width = 0, height = 0;
  int32_t palette_size = 0, pixel_offset = 0, palette_offset = 0;
};

// Parses an APIC resource and unpacks its pixels to RGBA (opaque kinds with
// alpha 255, a one-colour font as grey coverage). False with a reason when a
// field or offset does not fit the data.
bool unpack_apic(const uint8_t* data, size_t size, ApicHeader& header, std::vector<uint8_t>& rgba, std::string& why);

// An RGBA picture written as PNG bytes through libpng's own writer, in the
// given libpng format (PNG_FORMAT_RGBA, _RGB, _GRAY, or a colour-mapped one
// with a colour map of up to 256 RGBA entries).
std::vector<uint8_t> make_png(int width, int height, const std::vector<uint8_t>& rgba, unsigned format);

}  // namespace skin_test
