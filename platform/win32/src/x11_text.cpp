#include "x11_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <mutex>
#include <string>

namespace win32::user::x11p {
namespace {

// Debian's fonts-dejavu-core; the setup installs it.
constexpr const char* kFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};

struct Face {
  std::mutex mutex;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int size = 0;
  bool tried = false;
};

Face& shared_face() {
  static Face* f = new Face;  // lives until exit: glyphs may be asked for late
  return *f;
}

// The face at `height` pixels a line, or null; the caller holds the lock.
FT_Face face_at(Face& f, int height) {
  if (!f.tried) {
    f.tried = true;
    if (FT_Init_FreeType(&f.library) == 0) {
      for (const char* path : kFontPaths) {
        if (FT_New_Face(f.library, path, 0, &f.face) == 0) break;
        f.face = nullptr;
      }
    }
  }
  if (!f.face) return nullptr;
  if (f.size != height) {
    // A line holds ascent and descent: the em is a little smaller.
    const int em = std::max(1, height * 1000 / 1164);
    if (FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(em)) != 0) return nullptr;
    f.size = height;
  }
  return f.face;
}

// The next code point of UTF-16 text; unpaired surrogates pass as they are.
char32_t next_code_point(std::u16string_view text, size_t& i) {
  const char32_t c = text[i++];
  if (c >= 0xD800 && c < 0xDC00 && i < text.size() && text[i] >= 0xDC00 && text[i] < 0xE000) {
    return 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
  }
  return c;
}

uint32_t blend(uint32_t below, uint32_t ink, unsigned coverage) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const unsigned b = (below >> shift) & 0xFF, k = (ink >> shift) & 0xFF;
    out |= ((b * (255 - coverage) + k * coverage + 127) / 255) << shift;
  }
  return out | (below & 0xFF000000u);
}

}  // namespace

int display_text_width(std::u16string_view text, int height) {
  Face& f = shared_face();
  std::lock_guard<std::mutex> lock(f.mutex);
  FT_Face face = face_at(f, height);
  if (!face) return gdi::text_width(text, height);
  long advance = 0;
  for (size_t i = 0; i < text.size();) {
    if (FT_Load_Char(face, next_code_point(text, i), FT_LOAD_DEFAULT) == 0) advance += face->glyph->advance.x;
  }
  return static_cast<int>((advance + 63) >> 6);
}

void draw_display_text(const gdi::Surface& surface, int x, int y, std::u16string_view text, int height,
                       uint32_t pixel) {
  Face& f = shared_face();
  std::lock_guard<std::mutex> lock(f.mutex);
  FT_Face face = face_at(f, height);
  if (!face) {
    gdi::draw_text(surface, gdi::Region::of(RECT{0, 0, surface.width, surface.height}), x, y, text, height, pixel);
    return;
  }
  const int baseline = y + static_cast<int>(face->size->metrics.ascender >> 6);
  long pen = static_cast<long>(x) << 6;
  for (size_t i = 0; i < text.size();) {
    if (FT_Load_Char(face, next_code_point(text, i), FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& b = g->bitmap;
    const int left = static_cast<int>(pen >> 6) + g->bitmap_left;
    const int top = baseline - g->bitmap_top;
    for (unsigned row = 0; row < b.rows; ++row) {
      const int py = top + static_cast<int>(row);
      if (py < 0 || py >= surface.height) continue;
      for (unsigned col = 0; col < b.width; ++col) {
        const int px = left + static_cast<int>(col);
        if (px < 0 || px >= surface.width) continue;
        const unsigned coverage = b.buffer[row * static_cast<unsigned>(b.pitch) + col];
        if (coverage == 0) continue;
        uint32_t& dst = surface.row(py)[px];
        dst = blend(dst, pixel, coverage);
      }
    }
    pen += g->advance.x;
  }
}

}  // namespace win32::user::x11p
