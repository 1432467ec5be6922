// Editing a Scripture: fonts chosen from the list, aligned arrays through
// erasures and range setters, equality, assignment and rebinding to the
// fonts of another thread.
#include <gtest/gtest.h>

#include <thread>

#include "font_fixture.h"
#include "nuv/ulix/freetype/FTLibrary.h"
#include "nuv/ulix/freetype/FontManager.h"

using namespace nuv::ulix;
using namespace fonts_test;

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
  EXPECT_EQ(s.get_font_at(3), nullptr);
}

TEST_F(FontTest, EditsKeepTheArraysAligned) {
  Font* f = font(COUSINE, 12);
  Scripture s;
  s.push_font(f);
  s.set_color(Color(1.0f, 1.0f, 0.0f, 0.0f));
  s.insert_utf8(0, "abcdef");
  s.set_style(Scripture::Style_OUTLINE);
  s.insert_utf8(6, "gh");
  s.erase(2, 4);
  s.end_edit();
  EXPECT_EQ(s.to_utf8(), "abefgh");
  EXPECT_EQ(s.get_style_at(3), 0);
  EXPECT_EQ(s.get_style_at(4), 2);
  EXPECT_EQ(s.get_color_at(5), Color(1.0f, 1.0f, 0.0f, 0.0f));
  EXPECT_EQ(s.get_color_at(6), Color(1.0f, 0.0f, 0.0f, 0.0f));  // out of range: opaque black
  EXPECT_EQ(s.get_back_color_at(-1), Color(1.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(s.get_break_at(5), Scripture::Break_MANDATORY);
  s.set_styles(4, 100, 1);
  s.set_fonts(-3, 1, nullptr);
  EXPECT_EQ(s.get_style_at(5), 1);
  EXPECT_EQ(s.get_font_at(0), nullptr);
  EXPECT_EQ(s.get_font_at(1), f);
  s.erase_from(4);
  s.erase(3, 1);  // nothing
  s.end_edit();
  EXPECT_EQ(s.to_utf8(), "abef");
  s.clear();
  s.end_edit();
  EXPECT_EQ(s.get_length(), 0);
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
  EXPECT_TRUE(a == b);
  b.set_styles(0, 1, 1);
  EXPECT_TRUE(a != b);

  Scripture source;
  source.set_style(2);
  source.set_color(Color(1.0f, 0.0f, 1.0f, 0.0f));
  source.set_back_color(Color(0.5f, 0.0f, 0.0f, 1.0f));
  source.push_font(f);
  Scripture target;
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
  s.clear_fonts();
  s.push_font(b);
  s.insert_utf8(2, "cd");
  s.end_edit();
  std::thread render([&] {
    FTLibrary::use_instance().init_video_thread();
    FontManager::use_instance().init_video_thread();
    Scripture copy = s;
    copy.rebind_fonts();
    for (int i = 0; i < 4; ++i) {
      Font* f = copy.get_font_at(i);
      EXPECT_NE(f, s.get_font_at(i));
      EXPECT_EQ(f->get_name(), s.get_font_at(i)->get_name());
      EXPECT_EQ(f->get_size(), s.get_font_at(i)->get_size());
      EXPECT_EQ(f, FontManager::use_instance().use_font(f->get_name(), f->get_size()));
    }
    FontManager::use_instance().release_all();
    FTLibrary::use_instance().release_video_thread();
  });
  render.join();
}
