#include "x11_text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace win32::user::x11p {
namespace {

// Debian's fonts-dejavu-core; the setup installs it.
constexpr const char* kFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};

// Outlines, smoothed: a face's own bitmaps are for other sizes and depths.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_BITMAP;

struct LoadedFace {
  FT_Face face = nullptr;
  int height = 0;  // the line height it is set to
  std::string file;
  int index = 0;
};

// The main face first, then faces found for characters it lacks.
struct Faces {
  std::mutex mutex;
  FT_Library library = nullptr;
  std::vector<LoadedFace> loaded;
  // Code points the main face lacks: the loaded face that draws them, -1
  // when no face of the system has them.
  std::unordered_map<char32_t, int> found;
  bool tried = false;
  // The system's font set, in a configuration of our own: the process's
  // default one is its program's (a host's) to set up and to end.
  FcConfig* config = nullptr;
  bool config_tried = false;
};

Faces& shared_faces() {
  static Faces* f = new Faces;  // lives until exit: glyphs may be asked for late
  return *f;
}

// The font set's configuration goes with the module; a face found before
// stays, a character asked for later finds none.
class ConfigRelease {
 public:
  ~ConfigRelease() {
    Faces& f = shared_faces();
    std::lock_guard<std::mutex> lock(f.mutex);
    if (f.config) FcConfigDestroy(f.config);
    f.config = nullptr;
    f.config_tried = true;
  }
};
ConfigRelease g_config_release;

// The main face, or null; the caller holds the lock.
FT_Face main_face(Faces& f) {
  if (!f.tried) {
    f.tried = true;
    if (FT_Init_FreeType(&f.library) == 0) {
      for (const char* path : kFontPaths) {
        FT_Face face = nullptr;
        if (FT_New_Face(f.library, path, 0, &face) == 0) {
          f.loaded.push_back(LoadedFace{face, 0, path, 0});
          break;
        }
      }
    }
  }
  return f.loaded.empty() ? nullptr : f.loaded.front().face;
}

// The face at `height` pixels a line, or null.
FT_Face sized(LoadedFace& face, int height) {
  if (face.height != height) {
    // A line holds ascent and descent: the em is a little smaller.
    const int em = std::max(1, height * 1000 / 1164);
    if (FT_Set_Pixel_Sizes(face.face, 0, static_cast<FT_UInt>(em)) != 0) return nullptr;
    face.height = height;
  }
  return face.face;
}

// Characters that show nothing (variation selectors, joiners, marks of
// direction): where no face draws them they take no place, rather than
// showing as a missing glyph.
bool shows_nothing(char32_t c) {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x2060 && c <= 0x2064) || (c >= 0xFE00 && c <= 0xFE0F) ||
         c == 0xFEFF || (c >= 0xE0100 && c <= 0xE01EF);
}

// A face of the system's font set that has `c` in outlines (a colour emoji
// face of bitmaps does not scale to a menu's line): the first that
// fontconfig ranks for a sans-serif text holding it. -1 when none has it.
int find_face_for(Faces& f, char32_t c) {
  if (!f.config_tried) {
    f.config_tried = true;
    f.config = FcInitLoadConfigAndFonts();
  }
  if (!f.config) return -1;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  if (!pattern || !wanted) {
    if (pattern) FcPatternDestroy(pattern);
    if (wanted) FcCharSetDestroy(wanted);
    return -1;
  }
  FcCharSetAddChar(wanted, c);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcCharSetDestroy(wanted);
  FcConfigSubstitute(f.config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* ranked = FcFontSort(f.config, pattern, FcFalse, nullptr, &result);
  FcPatternDestroy(pattern);
  if (!ranked) return -1;
  int chosen = -1;
  for (int i = 0; i < ranked->nfont && chosen < 0; ++i) {
    FcPattern* font = ranked->fonts[i];
    FcCharSet* has = nullptr;
    FcBool outline = FcFalse;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, c)) continue;
    if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline) continue;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    const std::string path = reinterpret_cast<const char*>(file);
    for (size_t k = 0; k < f.loaded.size() && chosen < 0; ++k)
      if (f.loaded[k].file == path && f.loaded[k].index == index) chosen = static_cast<int>(k);
    if (chosen >= 0) break;
    FT_Face face = nullptr;
    if (FT_New_Face(f.library, path.c_str(), index, &face) != 0) continue;
    // The set's account of a face and the face itself may differ.
    if (FT_Get_Char_Index(face, c) == 0) {
      FT_Done_Face(face);
      continue;
    }
    f.loaded.push_back(LoadedFace{face, 0, path, index});
    chosen = static_cast<int>(f.loaded.size() - 1);
  }
  FcFontSetDestroy(ranked);
  return chosen;
}

struct Glyph {
  FT_Face face = nullptr;  // null: the character takes no place
  FT_UInt index = 0;       // 0: the main face's missing glyph
};

// The face and glyph that draw `c` at `height`; the caller holds the lock
// and has the main face.
Glyph glyph_of(Faces& f, char32_t c, int height) {
  FT_Face main = sized(f.loaded.front(), height);
  if (!main) return Glyph{};
  if (const FT_UInt index = FT_Get_Char_Index(main, c)) return Glyph{main, index};
  auto known = f.found.find(c);
  int which = -1;
  if (known != f.found.end()) {
    which = known->second;
  } else {
    // A face found for another character of the script has it, as a rule.
    for (size_t k = 1; k < f.loaded.size() && which < 0; ++k)
      if (FT_Get_Char_Index(f.loaded[k].face, c) != 0) which = static_cast<int>(k);
    if (which < 0) which = find_face_for(f, c);
    f.found.emplace(c, which);
  }
  if (which < 0) return shows_nothing(c) ? Glyph{} : Glyph{main, 0};
  FT_Face face = sized(f.loaded[static_cast<size_t>(which)], height);
  if (!face) return Glyph{main, 0};
  return Glyph{face, FT_Get_Char_Index(face, c)};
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
  Faces& f = shared_faces();
  std::lock_guard<std::mutex> lock(f.mutex);
  if (!main_face(f) || !sized(f.loaded.front(), height)) return gdi::text_width(text, height);
  long advance = 0;
  for (size_t i = 0; i < text.size();) {
    const Glyph g = glyph_of(f, next_code_point(text, i), height);
    if (g.face && FT_Load_Glyph(g.face, g.index, kLoadFlags) == 0) advance += g.face->glyph->advance.x;
  }
  return static_cast<int>((advance + 63) >> 6);
}

void draw_display_text(const gdi::Surface& surface, int x, int y, std::u16string_view text, int height,
                       uint32_t pixel) {
  Faces& f = shared_faces();
  std::lock_guard<std::mutex> lock(f.mutex);
  FT_Face main = main_face(f) ? sized(f.loaded.front(), height) : nullptr;
  if (!main) {
    gdi::draw_text(surface, gdi::Region::of(RECT{0, 0, surface.width, surface.height}), x, y, text, height, pixel);
    return;
  }
  // Every face stands on the main face's baseline.
  const int baseline = y + static_cast<int>(main->size->metrics.ascender >> 6);
  long pen = static_cast<long>(x) << 6;
  for (size_t i = 0; i < text.size();) {
    const Glyph glyph = glyph_of(f, next_code_point(text, i), height);
    if (!glyph.face || FT_Load_Glyph(glyph.face, glyph.index, kLoadFlags | FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = glyph.face->glyph;
    const FT_Bitmap& b = g->bitmap;
    if (b.pixel_mode != FT_PIXEL_MODE_GRAY) {
      pen += g->advance.x;
      continue;
    }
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
