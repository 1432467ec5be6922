// Every picture and font of the editor's skin loads through the toolkit's
// factories with the kind and size its manifest gives.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "pengui/FontFactory.h"
#include "pengui/FontInterface.h"
#include "pengui/PicDataFactory.h"
#include "pengui/PicDataInterface.h"

namespace pengui {
namespace {

// Each entry is checked against both factories. Whether a factory should succeed is worked out
// from kind and bits: kind 1 with 8 bits must load as both a picture and a font, and kind 2 with
// 24 bits as neither.
TEST(Skin, EveryResourceLoadsThroughTheFactories) {
  // "name,kind,bits,marker,width,height" entries separated by spaces.
  std::istringstream entries(SKIN_ENTRIES);
  std::string entry;
  int pictures = 0, fonts = 0;
  // >> splits on whitespace, so an entry must not contain any spaces.
  while (entries >> entry) {
    std::string name;
    int kind = 0, bits = 0, marker = 0, width = 0, height = 0;
    std::istringstream fields(entry);
    std::getline(fields, name, ',');
    char comma;
    // The name runs up to the first comma; after that, each field is read as a number, and the
    // comma in front of it is read into comma.
    fields >> kind >> comma >> bits >> comma >> marker >> comma >> width >> comma >> height;
    const bool is_picture = (kind == 0 || kind == 1) && (bits == 8 || bits == 24);
    const bool is_font = (kind == 1 && bits == 8) || (kind == 2 && bits == 0);
    // Both factories are tried with every name; unique_ptr frees whatever they return.
    std::unique_ptr<PicDataInterface> pic(PicDataFactory::use_instance().create(name.c_str()));
    std::unique_ptr<FontInterface> font(FontFactory::use_instance().create(name.c_str()));
    EXPECT_EQ(pic != nullptr, is_picture) << name;
    EXPECT_EQ(font != nullptr, is_font) << name;
    if (pic) {
      ++pictures;
      EXPECT_EQ(pic->get_size(), Point(width, height)) << name;
    }
    if (font) {
      ++fonts;
      EXPECT_EQ(font->get_size(), Point(width, height)) << name;
      EXPECT_FALSE(font->get_glyphs().empty()) << name;
    }
  }
  // Both counts must be above zero, so a list that loaded nothing of either kind fails here.
  EXPECT_GT(pictures, 0);
  EXPECT_GT(fonts, 0);
}

}  // namespace
}  // namespace pengui
