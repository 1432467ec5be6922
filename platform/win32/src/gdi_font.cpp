// The stand-in's text face: 3 x 5 glyphs in 4 x 7 cells, scaled by whole
// pixels to the font height. Lower-case letters show as capitals; characters
// without a glyph show as a filled block.
#include <algorithm>
#include <array>

#include "gdi_internal.h"

namespace win32::gdi {
namespace {

// draw_text reads rows at index gy * 3 + gx.
struct Glyph {
  char16_t c;
  const char* rows;  // 15 cells, row by row, '1' lit
};

constexpr Glyph kGlyphs[] = {
    {u'0', "111101101101111"}, {u'1', "010110010010111"}, {u'2', "111001111100111"}, {u'3', "111001111001111"},
    {u'4', "101101111001001"}, {u'5', "111100111001111"}, {u'6', "111100111101111"}, {u'7', "111001010010010"},
    {u'8', "111101111101111"}, {u'9', "111101111001111"}, {u'A', "010101111101101"}, {u'B', "110101110101110"},
    {u'C', "011100100100011"}, {u'D', "110101101101110"}, {u'E', "111100110100111"}, {u'F', "111100110100100"},
    {u'G', "011100101101011"}, {u'H', "101101111101101"}, {u'I', "111010010010111"}, {u'J', "001001001101010"},
    {u'K', "101101110101101"}, {u'L', "100100100100111"}, {u'M', "101111111101101"}, {u'N', "110101101101101"},
    {u'O', "010101101101010"}, {u'P', "110101110100100"}, {u'Q', "010101101110011"}, {u'R', "110101110101101"},
    {u'S', "011100010001110"}, {u'T', "111010010010010"}, {u'U', "101101101101111"}, {u'V', "101101101101010"},
    {u'W', "101101111111101"}, {u'X', "101101010101101"}, {u'Y', "101101010010010"}, {u'Z', "111001010100111"},
    {u' ', "000000000000000"}, {u'.', "000000000000010"}, {u',', "000000000010100"}, {u'-', "000000111000000"},
    {u'+', "000010111010000"}, {u':', "000010000010000"}, {u'/', "001001010100100"}, {u'%', "101001010100101"},
    {u'(', "001010010010001"}, {u')', "100010010010100"}, {u'=', "000111000111000"}, {u'_', "000000000000111"},
    {u'!', "010010010000010"}, {u'?', "110001010000010"}, {u'&', "010101010101011"}, {u'\'', "010010000000000"},
    {u'"', "101101000000000"}, {u'#', "101111101111101"}, {u'*', "000101010101000"}, {u'<', "001010100010001"},
    {u'>', "100010001010100"}, {u'[', "110100100100110"}, {u']', "011001001001011"},
};

// Folds a-z to capitals before a linear search; characters not in the table get the all-lit
// pattern.
const char* glyph_of(char16_t c) {
  if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return g.rows;
  return "111111111111111";
}

// Scales by whole pixels: height 16 gives 2, 21 gives 3, and anything under 14 gives 1.
int scale_of(int height) { return std::max(1, height / 7); }

}  // namespace

// Each character takes 4 columns (3 for the glyph, 1 gap) times the scale, so 3 characters at
// height 16 are 24 wide.
int text_width(std::u16string_view text, int height) { return static_cast<int>(text.size()) * 4 * scale_of(height); }

int text_cell_height(int height) { return 7 * scale_of(height); }

// Rounds x to the nearest character boundary: with cell 8, x 5 gives (5+4)/8 = 1. Results past the
// end clamp to text.size().
size_t text_hit(std::u16string_view text, int height, int x) {
  const int cell = 4 * scale_of(height);
  if (x <= 0) return 0;
  size_t index = static_cast<size_t>((x + cell / 2) / cell);
  return std::min(index, text.size());
}

void draw_text(const Surface& surface, const Region& clip, int x, int y, std::u16string_view text, int height,
               uint32_t pixel) {
  const int s = scale_of(height);
  for (size_t i = 0; i < text.size(); ++i) {
    const char* rows = glyph_of(text[i]);
    const int left = x + static_cast<int>(i) * 4 * s;
    for (int gy = 0; gy < 5; ++gy)
      for (int gx = 0; gx < 3; ++gx) {
        if (rows[gy * 3 + gx] != '1') continue;
        // Each lit cell becomes an s x s square. Glyph rows land on cell rows 1..5, leaving rows 0
        // and 6 of the 7-row cell blank.
        RECT cell{left + gx * s, y + (gy + 1) * s, left + (gx + 1) * s, y + (gy + 2) * s};
        for (const RECT& part : clip.rects) {
          // An empty overlap is the all-zero rectangle, so the loop runs zero times. No damage is
          // recorded here.
          RECT cut = rect_intersection(part, cell);
          for (int py = cut.top; py < cut.bottom; ++py)
            std::fill(surface.row(py) + cut.left, surface.row(py) + cut.right, pixel);
        }
      }
  }
}

}  // namespace win32::gdi
