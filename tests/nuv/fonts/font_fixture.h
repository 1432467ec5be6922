// The fonts every test of this folder works with: the test thread is the
// GUI thread (its own FreeType library and Font map), and FreeType opened
// separately on the same files answers as the oracle.
#pragma once

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "nuv/ulix/Scripture.h"
#include "nuv/ulix/freetype/Font.h"

namespace fonts_test {

constexpr const char* DEJAVU = "DejaVuSans";
constexpr const char* COUSINE = "Cousine";
constexpr const char* TERMINUS = "TerminusMedium";

// Opens the GUI side on the test thread; releases every Font at the end.
class FontTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  nuv::ulix::Font* font(const char* name, float size);
  // A Scripture of the text in one font, analysed.
  static nuv::ulix::Scripture make_text(nuv::ulix::Font* font, const std::u32string& text);
};

// FreeType on a font file, apart from the system's own library.
class Oracle {
 public:
  Oracle(const char* path, float size);
  ~Oracle();
  FT_Face face() const { return _face; }
  unsigned glyph(uint32_t code_point) const { return FT_Get_Char_Index(_face, code_point); }

 private:
  FT_Library _library = nullptr;
  FT_Face _face = nullptr;
};

std::u32string u32(const char* utf8);

}  // namespace fonts_test
