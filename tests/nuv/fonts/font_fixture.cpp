/*
 * Sets up the test thread as the fonts' GUI thread, builds Scriptures in one font through an edit
 * bracket, and opens FreeType a second time on a font file as a reference renderer. Fonts live in
 * FontManager until TearDown releases them all.
 */
#include "font_fixture.h"

#include "nuv/txt/utf8/fnc.h"
#include "nuv/ulix/freetype/FTLibrary.h"
#include "nuv/ulix/freetype/FontManager.h"

using namespace nuv::ulix;

namespace fonts_test {

void FontTest::SetUp() {
  // The FreeType library is opened for this thread before the Font map that uses it.
  FTLibrary::use_instance().init_gui_thread();
  FontManager::use_instance().init_gui_thread();
}

void FontTest::TearDown() { FontManager::use_instance().release_all(); }

Font* FontTest::font(const char* name, float size) { return FontManager::use_instance().use_font(name, size); }

Scripture FontTest::make_text(Font* font, const std::u32string& text) {
  Scripture s;
  // The text is inserted inside begin_edit and end_edit, so the Scripture comes back already
  // analysed.
  s.begin_edit();
  s.push_font(font);
  s.insert(0, text);
  s.end_edit();
  return s;
}

Oracle::Oracle(const char* path, float size) {
  // EXPECT rather than ASSERT, because a constructor cannot return out of the test; if the face
  // fails to open, _face stays null and sizing is skipped.
  EXPECT_EQ(FT_Init_FreeType(&_library), 0);
  EXPECT_EQ(FT_New_Face(_library, path, 0, &_face), 0) << path;
  if (_face != nullptr) {
    // size * 64 gives 26.6 fixed point, and at 72 dpi points equal pixels.
    FT_Set_Char_Size(_face, 0, FT_F26Dot6(size * 64), 72, 72);
    FT_Select_Charmap(_face, FT_ENCODING_UNICODE);
  }
}

Oracle::~Oracle() {
  // The face is freed before the library that owns it.
  if (_face) FT_Done_Face(_face);
  if (_library) FT_Done_FreeType(_library);
}

std::u32string u32(const char* utf8) {
  std::u32string out;
  nuv::txt::utf8::conv_utf8_to_ucs4(out, utf8);
  return out;
}

}  // namespace fonts_test
