#include "skin_support.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace skin_test {

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<ManifestEntry> read_manifest(const std::string& path) {
  std::ifstream in(path);
  std::vector<ManifestEntry> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    ManifestEntry e;
    if (!(fields >> e.name >> e.kind >> e.bits >> e.marker >> e.width >> e.height)) return {};
    out.push_back(e);
  }
  return out;
}

const std::vector<TableEntry>& skin_table() {
  static const std::vector<TableEntry> table = {
      {"arw_littlesize", 12, 12}, {"arw_middlesize", 18, 18}, {"bkg_21_main", 0, 0},
      {"ff_10_0", 12, 8},         {"ff_10_1", 12, 8},         {"ff_11_0", 12, 8},
      {"ff_11_1", 12, 8},         {"kn_11_0", 36, 36},        {"kn_11_1", 36, 36},
      {"kn_11_2", 36, 36},        {"kn_11_3", 36, 36},        {"kn_11_p", 43, 42},
      {"kn_11_spn", 0, 1},        {"kn_12_0", 19, 20},        {"kn_12_1", 20, 20},
      {"kn_12_2", 20, 19},        {"kn_12_3", 20, 20},        {"kn_12_4", 20, 20},
      {"kn_12_5", 20, 20},        {"kn_12_6", 20, 20},        {"kn_12_7", 20, 20},
      {"kn_12_p", 23, 23},        {"kn_12_spn", 0, 1},        {"pb_31_0", 8, 8},
      {"pb_31_1", 8, 8},          {"pb_32_0", 8, 8},          {"pb_32_1", 8, 8},
      {"pb_33_0", 8, 8},          {"pb_33_1", 8, 8},          {"pb_34_0", 8, 8},
      {"pb_34_1", 8, 8},          {"pb_35_0", 8, 8},          {"pb_35_1", 8, 8},
      {"pb_36_0", 8, 8},          {"pb_36_1", 8, 8},          {"pb_37_0", 8, 8},
      {"pb_37_1", 8, 8},          {"pb_38_0", 8, 8},          {"pb_38_1", 8, 8},
      {"pb_39_0", 0, 0},          {"pb_39_1", 0, 0},          {"pb_40_0", 0, 0},
      {"pb_40_1", 0, 0},          {"pb_55_0", 15, 15},        {"pb_55_1", 15, 15},
      {"fd_03", 5, 13},           {"fd_07", 3, 9},            {"sp_03_dwn_0", 9, -15},
      {"sp_03_dwn_1", 9, -15},    {"sp_03_up_0", 9, 26},      {"sp_03_up_1", 9, 26},
      {"sp_03_hnd_0", 13, 14},    {"sp_03_hnd_1", 13, 14},    {"tl_01_0", 5, 5},
      {"tl_01_1", 5, 5},
  };
  return table;
}

namespace {

// Bounds-checked little-endian reads over one resource.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool i32(size_t at, int32_t& out) const {
    if (at > size_ || size_ - at < 4) return false;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | data_[at + i];
    out = static_cast<int32_t>(v);
    return true;
  }
  const uint8_t* span(size_t at, size_t n) const {
    if (at > size_ || size_ - at < n) return nullptr;
    return data_ + at;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace

bool unpack_apic(const uint8_t* data, size_t size, ApicHeader& h, std::vector<uint8_t>& rgba, std::string& why) {
  Input in(data, size);
  int32_t* fields[] = {&h.marker, &h.header_size, &h.kind, &h.bpp, &h.width, &h.height,
                       &h.palette_size, &h.pixel_offset, &h.palette_offset};
  for (size_t i = 0; i < 9; ++i)
    if (!in.i32(4 * i, *fields[i])) {
      why = "header cut short";
      return false;
    }
  if (h.width < 0 || h.height < 0 || h.width > 16384 || h.height > 16384 || h.pixel_offset < 0) {
    why = "size or offset out of range";
    return false;
  }
  const size_t n = static_cast<size_t>(h.width) * h.height;
  int bytes = 0;
  if (h.kind == 2 && h.bpp == 0) bytes = 1;
  else if ((h.kind == 0 || h.kind == 1) && h.bpp == 24) bytes = 4;
  else if (h.kind == 1 && h.bpp == 8) bytes = 2;
  else if (h.kind == 0 && h.bpp == 8) bytes = 1;
  if (bytes == 0) {
    why = "no picture format";
    return false;
  }
  const uint8_t* palette = nullptr;
  if (h.bpp == 8) {
    if (h.palette_size < 0 || h.palette_size > 256 || h.palette_offset < 0 ||
        !(palette = in.span(static_cast<size_t>(h.palette_offset), 4u * static_cast<size_t>(h.palette_size)))) {
      why = "palette outside the data";
      return false;
    }
  }
  const uint8_t* px = in.span(static_cast<size_t>(h.pixel_offset), n * bytes);
  if (!px) {
    why = "pixels outside the data";
    return false;
  }
  rgba.assign(n * 4, 0);
  for (size_t i = 0; i < n; ++i) {
    uint8_t* o = &rgba[4 * i];
    if (bytes == 1 && h.kind == 2) {
      o[0] = o[1] = o[2] = px[i];
      o[3] = 255;
    } else if (bytes == 4) {
      o[0] = px[4 * i + 2];
      o[1] = px[4 * i + 1];
      o[2] = px[4 * i];
      o[3] = h.kind == 1 ? px[4 * i + 3] : 255;
    } else {
      const int index = px[bytes * i];
      if (index >= h.palette_size) {
        why = "palette index beyond the palette";
        return false;
      }
      o[0] = palette[4 * index + 2];
      o[1] = palette[4 * index + 1];
      o[2] = palette[4 * index];
      o[3] = h.kind == 1 ? px[2 * i + 1] : 255;
    }
  }
  return true;
}

std::vector<uint8_t> make_png(int width, int height, const std::vector<uint8_t>& rgba, unsigned format) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  std::vector<uint8_t> buffer;
  std::vector<uint8_t> colormap;
  const size_t n = static_cast<size_t>(width) * height;
  if (format & PNG_FORMAT_FLAG_COLORMAP) {
    std::map<uint32_t, int> index;
    buffer.resize(n);
    for (size_t i = 0; i < n; ++i) {
      uint32_t c = 0;
      std::memcpy(&c, &rgba[4 * i], 4);
      auto it = index.emplace(c, static_cast<int>(index.size())).first;
      buffer[i] = static_cast<uint8_t>(it->second);
    }
    const unsigned entry = PNG_IMAGE_PIXEL_CHANNELS(format & ~PNG_FORMAT_FLAG_COLORMAP);
    colormap.resize(entry * index.size());
    for (auto& [c, k] : index) std::memcpy(&colormap[entry * k], &c, entry);
    image.colormap_entries = static_cast<png_uint_32>(index.size());
  } else {
    const unsigned channels = PNG_IMAGE_PIXEL_CHANNELS(format);
    buffer.resize(n * channels);
    for (size_t i = 0; i < n; ++i)
      for (unsigned k = 0; k < channels; ++k) buffer[i * channels + k] = rgba[4 * i + (channels == 1 ? 0 : k)];
  }
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, buffer.data(), 0, colormap.empty() ? nullptr : colormap.data()))
    return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, buffer.data(), 0,
                                 colormap.empty() ? nullptr : colormap.data()))
    return {};
  out.resize(size);
  return out;
}

}  // namespace skin_test
