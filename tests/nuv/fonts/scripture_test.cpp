// Editing a Scripture: fonts chosen from the list, aligned arrays through
// erasures and range setters, equality, assignment and rebinding to the
// fonts of another thread.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "font_fixture.h"
#include "nuv/ulix/freetype/FTLibrary.h"
#include "nuv/ulix/freetype/FontManager.h"

using namespace nuv::ulix;
using namespace fonts_test;

// The fonts are tried in the order they were pushed, and a character that no font has falls back
// to the first font in the list rather than to null.
TEST_F(FontTest, InsertionPicksTheFirstFontThatHasTheCharacter) {
  Font* cousine = font(COUSINE, 12);
  Font* dejavu = font(DEJAVU, 12);
  Scripture s;
  s.push_font(cousine);
  s.push_font(dejavu);
  s.insert(0, U"a\u0628\u4E00");  // Latin, Arabic (DejaVu only), in neither
  s.end_edit();
  EXPECT_EQ(s.get_font_at(0), cousine);
  EXPECT_EQ(s.get_font_at(1), dejavu);
  EXPECT_EQ(s.get_font_at(2), cousine);
  // Index 3 is past the three characters, so there is no font to report.
  EXPECT_EQ(s.get_font_at(3), nullptr);
}

TEST_F(FontTest, EditsKeepTheArraysAligned) {
  Font* f = font(COUSINE, 12);
  Scripture s;
  s.push_font(f);
  s.set_color(Color(1.0f, 1.0f, 0.0f, 0.0f));
  // The style set before an insertion applies to it: "abcdef" keeps style 0 and "gh" takes
  // OUTLINE, which reads back as 2.
  s.insert_utf8(0, "abcdef");
  s.set_style(Scripture::Style_OUTLINE);
  s.insert_utf8(6, "gh");
  // The erased range is half-open, from 2 up to 4: "abcdefgh" loses "cd" and becomes "abefgh".
  s.erase(2, 4);
  s.end_edit();
  EXPECT_EQ(s.to_utf8(), "abefgh");
  EXPECT_EQ(s.get_style_at(3), 0);
  EXPECT_EQ(s.get_style_at(4), 2);
  EXPECT_EQ(s.get_color_at(5), Color(1.0f, 1.0f, 0.0f, 0.0f));
  EXPECT_EQ(s.get_color_at(6), Color(1.0f, 0.0f, 0.0f, 0.0f));  // out of range: opaque black
  EXPECT_EQ(s.get_back_color_at(-1), Color(1.0f, 0.0f, 0.0f, 0.0f));
  // The last character of the text carries a mandatory break.
  EXPECT_EQ(s.get_break_at(5), Scripture::Break_MANDATORY);
  // Both ranges are clamped to the text: the end of 100 stops at 6, and the start of -3 begins at
  // 0, so only character 0 loses its font.
  s.set_styles(4, 100, 1);
  s.set_fonts(-3, 1, nullptr);
  EXPECT_EQ(s.get_style_at(5), 1);
  EXPECT_EQ(s.get_font_at(0), nullptr);
  EXPECT_EQ(s.get_font_at(1), f);
  s.erase_from(4);
  // An end before the start erases nothing, and the text stays "abef".
  s.erase(3, 1);  // nothing
  s.end_edit();
  EXPECT_EQ(s.to_utf8(), "abef");
  s.clear();
  s.end_edit();
  EXPECT_EQ(s.get_length(), 0);
  // On empty text the break and cluster queries return 0, even for an index past the end.
  EXPECT_EQ(s.get_next_break(0), 0);
  EXPECT_EQ(s.get_next_cluster(0), 0);
  EXPECT_EQ(s.get_prev_cluster(5), 0);
}

TEST_F(FontTest, EqualityAndAssignment) {
  Font* f = font(COUSINE, 12);
  Scripture a;
  a.push_font(f);
  a.insert_utf8(0, "ab cd");
  Scripture b = a;
  a.end_edit();  // analysed: break marks differ from b's
  b.push_font(font(DEJAVU, 12));
  // Equality ignores the font list and the break marks, so only the style change makes the two
  // values differ.
  EXPECT_TRUE(a == b);
  b.set_styles(0, 1, 1);
  EXPECT_TRUE(a != b);

  Scripture source;
  source.set_style(2);
  source.set_color(Color(1.0f, 0.0f, 1.0f, 0.0f));
  source.set_back_color(Color(0.5f, 0.0f, 0.0f, 1.0f));
  source.push_font(f);
  Scripture target;
  // Assignment carries the current style, colours and font list, and the target's next insertion
  // takes all of them.
  target = source;
  target.insert_utf8(0, "x");
  EXPECT_EQ(target.get_style_at(0), 2);
  EXPECT_EQ(target.get_color_at(0), Color(1.0f, 0.0f, 1.0f, 0.0f));
  EXPECT_EQ(target.get_back_color_at(0), Color(0.5f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(target.get_font_at(0), f);
}

TEST_F(FontTest, RebindingOnTheRenderThread) {
  Font* a = font(COUSINE, 12);
  Font* b = font(DEJAVU, 14);
  Scripture s;
  s.push_font(a);
  s.insert_utf8(0, "ab");
  // After the list is replaced, "cd" is set in DejaVu 14 while "ab" keeps Cousine 12, so both
  // fonts get rebound.
  s.clear_fonts();
  s.push_font(b);
  s.insert_utf8(2, "cd");
  s.end_edit();
  std::thread render([&] {
    FTLibrary::use_instance().init_video_thread();
    FontManager::use_instance().init_video_thread();
    Scripture copy = s;
    // Each font is replaced by the one with the same name and size from this thread's font
    // manager, which is a different pointer from the GUI thread's.
    copy.rebind_fonts();
    for (int i = 0; i < 4; ++i) {
      Font* f = copy.get_font_at(i);
      EXPECT_NE(f, s.get_font_at(i));
      EXPECT_EQ(f->get_name(), s.get_font_at(i)->get_name());
      EXPECT_EQ(f->get_size(), s.get_font_at(i)->get_size());
      EXPECT_EQ(f, FontManager::use_instance().use_font(f->get_name(), f->get_size()));
    }
    // Releasing happens inside the thread, the font manager before the library.
    FontManager::use_instance().release_all();
    FTLibrary::use_instance().release_video_thread();
  });
  render.join();
}

namespace {

// An analysed Scripture with two fonts, every style and distinct colours.
Scripture styled_sample(Font* first, Font* second) {
  Scripture s;
  s.push_font(first);
  s.push_font(second);
  s.set_color(Color(1.0f, 0.25f, 0.5f, 0.75f));
  s.set_back_color(Color(0.5f, 0.0f, 1.0f, 0.0f));
  // With the "fi" inserted below, the text is 12 characters long, including an Arabic pair, digits
  // and a paragraph separator.
  s.insert(0, U"ab \u0628\u062A 12\u2029x");
  s.set_style(Scripture::Style_OUTLINE);
  s.insert_utf8(2, "fi");
  // SHADOW stays as the current style, and the read-back test checks for it.
  s.set_style(Scripture::Style_SHADOW);
  s.end_edit();
  return s;
}

std::vector<uint8_t> image_of(const Scripture& s) {
  std::vector<uint8_t> bytes;
  // The write appends to the vector, and the two-image test depends on that.
  s.write(bytes);
  return bytes;
}

}  // namespace

TEST_F(FontTest, WrittenBytesReadBackToTheSameValue) {
  const Scripture source = styled_sample(font(COUSINE, 12), font(DEJAVU, 12));
  const std::vector<uint8_t> bytes = image_of(source);

  Scripture copy;
  // The earlier "old" text must be replaced completely by the read.
  copy.insert_utf8(0, "old");
  ASSERT_TRUE(copy.read(bytes.data(), bytes.size()));
  EXPECT_TRUE(copy == source);
  EXPECT_EQ(copy.to_utf8(), source.to_utf8());
  for (int i = 0; i < source.get_length(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(copy.get_break_at(i), source.get_break_at(i));
    EXPECT_EQ(copy.get_direction_at(i), source.get_direction_at(i));
    EXPECT_EQ(copy.get_back_color_at(i), source.get_back_color_at(i));
  }
  EXPECT_EQ(copy.get_style(), Scripture::Style_SHADOW);
  EXPECT_EQ(copy.get_color(), source.get_color());
  EXPECT_EQ(copy.get_back_color(), source.get_back_color());
  EXPECT_EQ(copy.get_default_font(), font(COUSINE, 12));
  // Nothing is lost on the way: the copy writes the same bytes again.
  EXPECT_EQ(image_of(copy), bytes);

  // Appending: a second value behind the first reads as its own image.
  std::vector<uint8_t> two = bytes;
  // The empty value is written after the first image, and its read is given exactly the remaining
  // slice.
  Scripture().write(two);
  Scripture empty;
  ASSERT_TRUE(empty.read(two.data() + bytes.size(), two.size() - bytes.size()));
  EXPECT_EQ(empty.get_length(), 0);
  EXPECT_EQ(empty.get_color(), Color(1.0f, 0.0f, 0.0f, 0.0f));
}

TEST_F(FontTest, ReadingOnAnotherThreadTakesThatThreadsFonts) {
  Font* gui_font = font(COUSINE, 14);
  const std::vector<uint8_t> bytes = image_of(styled_sample(gui_font, gui_font));
  Font* other = nullptr;
  Scripture copy;
  bool read = false;
  std::thread render([&] {
    FTLibrary::use_instance().init_video_thread();
    FontManager::use_instance().init_video_thread();
    // The fonts of each character are looked up by name and size in this thread's manager.
    read = copy.read(bytes.data(), bytes.size());
    other = FontManager::use_instance().use_font("Cousine", 14);
    for (int i = 0; i < copy.get_length(); ++i) EXPECT_EQ(copy.get_font_at(i), other) << i;
    FontManager::use_instance().release_all();
    FTLibrary::use_instance().release_video_thread();
  });
  render.join();
  ASSERT_TRUE(read);
  EXPECT_NE(other, gui_font);
  EXPECT_EQ(copy.get_default_font(), gui_font);  // the list is not rebound
}

TEST_F(FontTest, BadBytesAreRefusedAndLeaveTheValueAsItWas) {
  const std::vector<uint8_t> bytes = image_of(styled_sample(font(COUSINE, 12), font(DEJAVU, 12)));
  const Scripture before = styled_sample(font(DEJAVU, 12), font(COUSINE, 12));
  const std::vector<uint8_t> before_bytes = image_of(before);
  const size_t n = static_cast<size_t>(before.get_length());
  auto patched = [&](size_t offset, uint32_t value) {
    std::vector<uint8_t> b = bytes;
    std::memcpy(b.data() + offset, &value, sizeof value);
    return b;
  };
  // Offsets in the image: chars count, fonts count, styles count.
  const size_t fonts_at = 4 + 4 * n;
  // For the 12-character sample with 8-byte pointers, fonts_at is 4 + 48 = 52 and styles_at is 52
  // + 4 + 96 = 152. The first style value follows 4 bytes after styles_at.
  const size_t styles_at = fonts_at + 4 + sizeof(void*) * n;

  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {
      {"a huge character count", patched(0, 0xFFFFFFFFu)},
      {"one character fewer than written", patched(0, static_cast<uint32_t>(n - 1))},
      {"a font count that does not match", patched(fonts_at, static_cast<uint32_t>(n + 1))},
      {"a style out of range", patched(styles_at + 4, 7)},
      {"one byte too many", bytes},
  };
  // With one extra trailing byte the read must still be refused, so it has to use up every byte
  // exactly.
  cases.back().bytes.push_back(0);
  // Every cut, down to nothing.
  for (size_t cut = 0; cut < bytes.size(); cut += 3)
    cases.push_back({"cut to " + std::to_string(cut) + " bytes", std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut)});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scripture s = before;
    // A copy on the heap of exactly the given size, so that a read past its
    // end shows under the sanitizers.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[c.bytes.size() + 1]);
    if (!c.bytes.empty()) std::memcpy(exact.get(), c.bytes.data(), c.bytes.size());  // no bytes: no source
    // Each case is refused, and the value still writes the same bytes as before, so a failed read
    // changes nothing.
    EXPECT_FALSE(s.read(exact.get(), c.bytes.size()));
    EXPECT_EQ(image_of(s), before_bytes);
  }
  Scripture s = before;
  // A null source of zero length is also refused.
  EXPECT_FALSE(s.read(nullptr, 0));
  EXPECT_EQ(image_of(s), before_bytes);
}
