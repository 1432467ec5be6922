// Bitmap fonts: the glyph table, the layout and clipping of a line, the two
// glyph blends, and a golden picture of aligned, clipped blocks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "golden.h"
#include "pengui/FontFactory.h"
#include "pengui/FontInterface.h"
#include "pengui/RenderingBufferMemory.h"
#include "pengui/TextBlock.h"

namespace pengui {
namespace {

// A font whose glyph table comes from a marker row given as text (one
// character per pixel) and which records its draw_glyph calls.
class RecordingFont : public FontInterface {
 public:
  RecordingFont(const std::string& markers, int32_t height)
      : FontInterface(Point(int32_t(markers.size()), height), [&](int32_t x) { return int(markers[x]); }) {}
  void draw_glyph(const Rect& cell, const Point& dest, RenderingBufferInterface&, int32_t) override {
    calls.push_back({cell, dest});
  }
  struct Call {
    Rect cell;
    Point dest;
    bool operator==(const Call& o) const { return cell == o.cell && dest == o.dest; }
  };
  std::vector<Call> calls;
};

std::string cells(int n, int width) {
  std::string m;
  for (int i = 0; i < n; ++i) m += std::string(width, i % 2 ? 'b' : 'a');
  return m;
}

TEST(Fonts, GlyphTableFromTheMarkerRow) {
  RecordingFont one(std::string(30, 'a'), 13);
  ASSERT_EQ(one.get_glyphs().size(), 1u);
  EXPECT_EQ(one.get_glyphs()[0].width, 30);
  EXPECT_EQ(one.get_glyph_height(), 12);
  RecordingFont runs("aabbbcd", 5);
  ASSERT_EQ(runs.get_glyphs().size(), 4u);
  EXPECT_EQ(runs.get_glyphs()[1].start_x, 2);
  EXPECT_EQ(runs.get_glyphs()[1].width, 3);
  EXPECT_EQ(runs.get_glyphs()[3].start_x, 6);
  RecordingFont none("", 5);
  EXPECT_TRUE(none.get_glyphs().empty());
}

TEST(Fonts, LineLayout) {
  using Call = RecordingFont::Call;
  // 256 glyphs of 8 pixels, 12 rows; glyph i starts at 8 i.
  struct Case {
    const char* what;
    std::string text;
    Point block;
    int alignment;
    Rect area;
    std::vector<Call> expected;
  } cases[] = {
      {"right-aligned: two 8-pixel glyphs in 100 start at 84", "AB", {100, 12}, 2, {0, 0, 128, 12},
       {{{520, 0, 528, 12}, {84, 0}}, {{528, 0, 536, 12}, {92, 0}}}},
      {"centred with an odd leftover of 5 starts 2 in", "A", {13, 12}, 1, {0, 0, 128, 12},
       {{{520, 0, 528, 12}, {2, 0}}}},
      {"left, in a tile that starts 4 pixels into the text: the first glyph is cut", "AB", {100, 12}, 0,
       {4, 0, 132, 12}, {{{524, 0, 528, 12}, {0, 0}}, {{528, 0, 536, 12}, {4, 0}}}},
      {"a glyph past the block's width is cut at the span's edge", "ABC", {20, 12}, 0, {0, 0, 128, 12},
       {{{520, 0, 528, 12}, {0, 0}}, {{528, 0, 536, 12}, {8, 0}}, {{536, 0, 540, 12}, {16, 0}}}},
      {"a glyph wholly outside is skipped but advances the pen", "ABC", {100, 12}, 0, {10, 0, 138, 12},
       {{{530, 0, 536, 12}, {0, 0}}, {{536, 0, 544, 12}, {6, 0}}}},
      {"a block 5 rows high draws 5 rows", "A", {100, 5}, 0, {0, 0, 128, 128}, {{{520, 0, 528, 5}, {0, 0}}}},
      {"a tile below the first rows starts at that glyph row", "A", {100, 12}, 0, {0, 7, 128, 135},
       {{{520, 7, 528, 12}, {0, 0}}}},
      {"a tile above the text puts it lower", "A", {100, 12}, 0, {0, -3, 128, 125}, {{{520, 0, 528, 12}, {0, 3}}}},
      {"nothing visible", "A", {100, 12}, 0, {100, 0, 228, 12}, {}},
      {"bytes 128 and above are glyphs 128 and above", "\x80\xff", {100, 12}, 0, {0, 0, 128, 12},
       {{{1024, 0, 1032, 12}, {0, 0}}, {{2040, 0, 2048, 12}, {8, 0}}}},
  };
  for (const auto& c : cases) {
    RecordingFont font(cells(256, 8), 13);
    TextBlock block;
    block.set_size(c.block);
    block.set_alignment(c.alignment);
    block.set_text(c.text.c_str());
    RenderingBufferMemory buffer(Point(128, 128));
    font.draw_text(c.area, buffer, block);
    EXPECT_EQ(font.calls, c.expected) << c.what;
  }

  // Codes beyond the table take no room.
  RecordingFont digits(cells(10, 6), 9);
  TextBlock block;
  block.set_size(Point(100, 8));
  block.set_alignment(2);
  std::string text = {'\x01', 'z', '\xc8', '\x02'};
  block.set_text(text.c_str());
  EXPECT_EQ(digits.get_text_width(block), 12);
  RenderingBufferMemory buffer(Point(128, 8));
  digits.draw_text(Rect(0, 0, 128, 8), buffer, block);
  EXPECT_EQ(digits.calls, (std::vector<Call>{{{6, 0, 12, 8}, {88, 0}}, {{12, 0, 18, 8}, {94, 0}}}));
}

TEST(Fonts, TextBlock) {
  TextBlock block;
  EXPECT_EQ(block.get_color(), 0x808080);
  block.set_color(1, 2, 3);
  EXPECT_EQ(block.get_color(), 0x010203);
  block.set_text("ab");
  EXPECT_EQ(block.use_glyphs(), "ab");
  block.set_text("xyz");
  EXPECT_EQ(block.use_glyphs(), "xyz");
  EXPECT_STREQ(block.get_text(), "xyz");
}

TEST(Fonts, GlyphBlends) {
  std::unique_ptr<FontInterface> uni(FontFactory::use_instance().create("font_uni"));
  ASSERT_TRUE(uni);
  ASSERT_EQ(uni->get_glyphs().size(), 256u);
  RenderingBufferMemory buffer(Point(8, 12));
  // Glyph '1': column 3 of row 3 has full coverage, row 0 none.
  buffer.fill(0x00102030);
  uni->draw_glyph(Rect(8 * '1', 0, 8 * '1' + 8, 12), Point(0, 0), buffer, 0xffc080);
  EXPECT_EQ(buffer.get_pixel(0, 0), 0x00102030u) << "coverage 0 leaves the buffer";
  // Full coverage: c - 1 where c > d, c where c <= d... here every channel rises.
  EXPECT_EQ(buffer.get_pixel(3, 3), 0x00febf7fu);

  // A text holding bytes of 128 and more draws those glyphs.
  TextBlock block;
  block.set_size(Point(16, 12));
  block.set_color(0xffffff);
  block.set_text("\xc8\x81");
  RenderingBufferMemory high(Point(16, 12));
  high.fill(0);
  uni->draw_text(Rect(0, 0, 16, 12), high, block);
  int lit = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) lit += high.get_pixel(x, y) != 0;
  EXPECT_GT(lit, 10);
}

TEST(Fonts, GoldenAlignedClippedBlocks) {
  std::unique_ptr<FontInterface> uni(FontFactory::use_instance().create("font_uni"));
  std::unique_ptr<FontInterface> multi(FontFactory::use_instance().create("font_multi"));
  ASSERT_TRUE(uni && multi);
  RenderingBufferMemory buffer(Point(64, 72));
  buffer.fill(0x00283038);
  const char* texts[3] = {"-1.5dB", "24", "3\xc8"};
  // Three blocks of 60 x 12 at y = 2, 16, 30: left, centred and right; each
  // drawn through a tile that cuts it (the tile starts 3 pixels into the
  // block and ends 5 pixels before its end).
  for (int i = 0; i < 3; ++i) {
    TextBlock block;
    block.set_size(Point(60, 12));
    block.set_alignment(i);
    block.set_color(i == 0 ? 0xf0e070 : (i == 1 ? 0x70f0a0 : 0x80a0ff));
    block.set_text(texts[i]);
    RenderingBufferMemory tile(Point(52, 12));
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 52; ++x) tile.set_pixel(x, y, 0x00404850);
    uni->draw_text(Rect(3, 0, 55, 12), tile, block);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 52; ++x) buffer.set_pixel(5 + x, 2 + 14 * i + y, tile.get_pixel(x, y));
  }
  // The multicolour font's ten cells (codes 0 to 9; 1 to 9 here),
  // right-aligned, in a block 5 rows high and then in one of 8.
  TextBlock digits;
  digits.set_size(Point(60, 5));
  digits.set_alignment(2);
  digits.set_text("\x01\x02\x03\x04\x05\x06\x07\x08\x09");
  RenderingBufferMemory tile(Point(60, 8));
  tile.fill(0x00404850);
  multi->draw_text(Rect(0, 0, 60, 8), tile, digits);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 60; ++x) buffer.set_pixel(2 + x, 46 + y, tile.get_pixel(x, y));
  digits.set_size(Point(60, 8));
  tile.fill(0x00404850);
  multi->draw_text(Rect(0, 0, 60, 8), tile, digits);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 60; ++x) buffer.set_pixel(2 + x, 58 + y, tile.get_pixel(x, y));
  const std::string problem = test::compare_golden("fonts", buffer);
  EXPECT_TRUE(problem.empty()) << problem;
}

}  // namespace
}  // namespace pengui
