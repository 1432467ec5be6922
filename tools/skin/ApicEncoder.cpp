/*
 * Converts a PNG into a picture described by a Spec. encode checks the Spec, compares the size in
 * the PNG header with it, and decodes the PNG to 8-bit RGBA through decode_png. It then checks the
 * pixels against the kind, builds a palette for 8-bit pictures, and writes a little-endian header,
 * the palette and the pixels. libpng errors jump through on_error back to the setjmp in
 * read_header or read_rows, which return false with the text left in Reader::message. Every
 * failure returns false with a reason before out is written.
 */
#include "ApicEncoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>

namespace apic {
namespace {

// libpng reports errors by longjmp; the steps that may jump hold no object
// with a destructor, so nothing is skipped.
struct Reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  // These are the PNG bytes that on_read consumes; pos is the offset of the next unread byte and
  // never exceeds size.
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  char message[200] = {};
};

void on_error(png_structp png, png_const_charp msg) {
  auto* r = static_cast<Reader*>(png_get_error_ptr(png));
  std::snprintf(r->message, sizeof r->message, "%s", msg ? msg : "error");
  // Jumps to the setjmp of whichever of read_header or read_rows is running, because a libpng
  // error handler must not return.
  longjmp(png_jmpbuf(png), 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  // The test is written as n > size - pos, which cannot wrap around because pos never exceeds
  // size.
  if (n > r->size - r->pos) png_error(png, "file ends inside the picture");
  std::memcpy(out, r->data + r->pos, n);
  r->pos += n;
}

bool read_header(Reader& r, int max_side, png_uint_32& width, png_uint_32& height, size_t& rowbytes) {
  // setjmp returns nonzero when on_error jumps back, and this call then returns false.
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_set_read_fn(r.png, &r, on_read);
  // Pictures wider or taller than max_side are refused while the header is read, before any row is
  // allocated.
  png_set_user_limits(r.png, static_cast<png_uint_32>(max_side), static_cast<png_uint_32>(max_side));
  png_set_chunk_malloc_max(r.png, 8u << 20);
  png_read_info(r.png, r.info);
  // These transforms turn every input into 8-bit RGBA: palettes and low-bit grey are expanded,
  // 16-bit channels are cut to 8, grey is copied to RGB, and opaque 0xFF alpha is added where
  // there is none.
  png_set_expand(r.png);
  png_set_strip_16(r.png);
  png_set_gray_to_rgb(r.png);
  png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  width = png_get_image_width(r.png, r.info);
  height = png_get_image_height(r.png, r.info);
  rowbytes = png_get_rowbytes(r.png, r.info);
  if (png_get_channels(r.png, r.info) != 4 || png_get_bit_depth(r.png, r.info) != 8)
    png_error(r.png, "unexpected pixel format");
  return true;
}

bool read_rows(Reader& r, png_bytepp rows) {
  // This function needs its own jump target, because the one set in read_header stops being valid
  // once that function returns.
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_read_image(r.png, rows);
  png_read_end(r.png, nullptr);
  return true;
}

// Writes little-endian, so 0x12345678 goes out as 78 56 34 12.
void put32(std::vector<uint8_t>& out, size_t at, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

std::string size_text(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

}  // namespace

bool decode_png(const std::vector<uint8_t>& png, Image& out, std::string& reason, int max_side) {
  if (png.size() < 8 || png_sig_cmp(png.data(), 0, 8) != 0) {
    reason = "not a PNG file";
    return false;
  }
  Reader r;
  r.data = png.data();
  r.size = png.size();
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, on_error, on_warning);
  if (r.png) r.info = png_create_info_struct(r.png);
  if (!r.png || !r.info) {
    png_destroy_read_struct(&r.png, nullptr, nullptr);
    reason = "out of memory";
    return false;
  }
  png_uint_32 w = 0, h = 0;
  size_t rowbytes = 0;
  bool ok = read_header(r, max_side, w, h, rowbytes);
  // The check also requires rows of exactly four bytes a pixel, which the row pointers below
  // assume.
  if (ok && (w == 0 || h == 0 || rowbytes != static_cast<size_t>(w) * 4)) {
    std::snprintf(r.message, sizeof r.message, "unexpected row size");
    ok = false;
  }
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;
  if (ok) {
    pixels.resize(static_cast<size_t>(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * w * 4;
    ok = read_rows(r, rows.data());
  }
  // This line is reached on success and failure alike, so the structs are freed on every path once
  // they were created.
  png_destroy_read_struct(&r.png, &r.info, nullptr);
  if (!ok) {
    reason = std::string("unreadable PNG (") + r.message + ")";
    return false;
  }
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  out.rgba = std::move(pixels);
  return true;
}

bool check_spec(const Spec& s, std::string& reason) {
  const bool known = (s.kind == 0 && (s.bits == 8 || s.bits == 24)) || (s.kind == 1 && (s.bits == 8 || s.bits == 24)) ||
                     (s.kind == 2 && s.bits == 0);
  if (!known) {
    reason = "kind " + std::to_string(s.kind) + " with " + std::to_string(s.bits) + " bits is no picture format";
    return false;
  }
  if (s.marker == 0) {
    reason = "the marker must not be 0";
    return false;
  }
  if (s.width < 1 || s.height < 1 || s.width > 16384 || s.height > 16384) {
    reason = "size " + size_text(s.width, s.height) + " is out of range";
    return false;
  }
  return true;
}

bool encode(const std::vector<uint8_t>& png, const Spec& s, std::vector<uint8_t>& out, std::string& reason) {
  if (!check_spec(s, reason)) return false;
  // The size stated in the header is checked first, so that a wrong picture
  // is named as such and nothing bigger than the manifest's size is decoded.
  if (png.size() >= 24 && png_sig_cmp(png.data(), 0, 8) == 0 && std::memcmp(png.data() + 12, "IHDR", 4) == 0) {
    // After the 8-byte signature and the IHDR chunk's 4-byte length and tag, the width and height
    // sit big-endian at offsets 16 and 20.
    auto be32 = [&](size_t at) {
      return (uint32_t(png[at]) << 24) | (uint32_t(png[at + 1]) << 16) | (uint32_t(png[at + 2]) << 8) | png[at + 3];
    };
    if (be32(16) != static_cast<uint32_t>(s.width) || be32(20) != static_cast<uint32_t>(s.height)) {
      reason = "size " + std::to_string(be32(16)) + "x" + std::to_string(be32(20)) + ", the manifest says " +
               size_text(s.width, s.height);
      return false;
    }
  }
  Image img;
  // The larger side from the manifest is the decoder's limit, so even a picture that skipped the
  // IHDR check cannot decode any larger.
  if (!decode_png(png, img, reason, std::max(s.width, s.height))) return false;
  if (img.width != s.width || img.height != s.height) {
    reason = "size " + size_text(img.width, img.height) + ", the manifest says " + size_text(s.width, s.height);
    return false;
  }
  const size_t n = static_cast<size_t>(img.width) * img.height;
  const uint8_t* px = img.rgba.data();
  if (s.kind == 0) {
    for (size_t i = 0; i < n; ++i)
      if (px[4 * i + 3] != 255) {
        reason = "transparent pixels in an opaque picture (kind 0)";
        return false;
      }
  }
  if (s.kind == 2) {
    for (size_t i = 0; i < n; ++i)
      if (px[4 * i] != px[4 * i + 1] || px[4 * i] != px[4 * i + 2] || px[4 * i + 3] != 255) {
        reason = "a one-colour font strip must be opaque grey";
        return false;
      }
  }

  // Palette in order of first use.
  std::map<uint32_t, int> index;
  std::vector<uint32_t> palette;
  if (s.bits == 8) {
    for (size_t i = 0; i < n; ++i) {
      const uint32_t c = (uint32_t(px[4 * i]) << 16) | (uint32_t(px[4 * i + 1]) << 8) | px[4 * i + 2];
      // The key is the RGB value without alpha. emplace succeeds only for a new colour, which
      // takes the next slot, so slots follow the order of first use; the check fails on the first
      // colour beyond kPaletteEntries.
      if (index.emplace(c, static_cast<int>(palette.size())).second) {
        palette.push_back(c);
        if (palette.size() > kPaletteEntries) {
          reason = "more than 256 colours, a palette picture holds at most 256";
          return false;
        }
      }
    }
  }

  // Bytes a pixel: one grey byte for kind 2; four for 24 bits (BGR, then alpha or 0 for kind 0);
  // two for 8-bit kind 1 (slot and alpha); one slot byte for 8-bit kind 0.
  const int bytes_per_pixel = s.kind == 2 ? 1 : s.bits == 24 ? 4 : s.kind == 1 ? 2 : 1;
  // An 8-bit picture reserves every four-byte palette entry, however many colours it uses, and
  // unused entries stay zero from the assign. A 10x2 kind-1 8-bit picture therefore takes
  // kHeaderSize + 4 * kPaletteEntries + 40 bytes.
  const int palette_size = s.bits == 8 ? kPaletteEntries : 0;
  const int palette_offset = s.bits == 8 ? kHeaderSize : 0;
  const int pixel_offset = kHeaderSize + 4 * palette_size;
  out.assign(static_cast<size_t>(pixel_offset) + n * bytes_per_pixel, 0);
  put32(out, 0, s.marker);
  put32(out, 4, kHeaderSize);
  put32(out, 8, s.kind);
  put32(out, 12, s.bits);
  put32(out, 16, s.width);
  put32(out, 20, s.height);
  put32(out, 24, palette_size);
  put32(out, 28, pixel_offset);
  put32(out, 32, palette_offset);
  for (size_t k = 0; k < palette.size(); ++k) {
    // Each palette entry is stored blue, green, red, then a zero byte.
    out[kHeaderSize + 4 * k + 0] = static_cast<uint8_t>(palette[k]);
    out[kHeaderSize + 4 * k + 1] = static_cast<uint8_t>(palette[k] >> 8);
    out[kHeaderSize + 4 * k + 2] = static_cast<uint8_t>(palette[k] >> 16);
  }
  uint8_t* dst = out.data() + pixel_offset;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = px + 4 * i;
    if (s.kind == 2) {
      // Red stands for the grey value, which the kind-2 check made equal to green and blue.
      dst[i] = p[0];
    } else if (s.bits == 24) {
      dst[4 * i + 0] = p[2];
      dst[4 * i + 1] = p[1];
      dst[4 * i + 2] = p[0];
      dst[4 * i + 3] = s.kind == 1 ? p[3] : 0;
    } else {
      const uint32_t c = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
      // at always finds the colour, since the palette was built from these same pixels.
      const auto slot = static_cast<uint8_t>(index.at(c));
      if (s.kind == 1) {
        dst[2 * i] = slot;
        dst[2 * i + 1] = p[3];
      } else {
        dst[i] = slot;
      }
    }
  }
  return true;
}

}  // namespace apic
