// The committed skin: its manifest against the editor's skin table, the sizes
// against the controls' anchors and hit boxes, the generator against the
// committed pictures, and the resources embedded by velbrin_embed_skin.
#include <gtest/gtest.h>
#include <windows.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ApicEncoder.h"
#include "TalvioSkin.h"
#include "program_end.h"
#include "skin_support.h"

namespace fs = std::filesystem;
using skin_test::ManifestEntry;

namespace {

const std::vector<ManifestEntry>& manifest() {
  static const auto m = skin_test::read_manifest(std::string(SKIN_DIR) + "/manifest.txt");
  return m;
}

const ManifestEntry& entry(const std::string& name) {
  for (const auto& e : manifest())
    if (e.name == name) return e;
  static const ManifestEntry none;
  ADD_FAILURE() << name << " is not in the manifest";
  return none;
}

struct Box {
  int x1, y1, x2, y2;
};

// A picture's box relative to the point its anchor is placed on.
Box box_of(const std::string& name) {
  for (const auto& t : talvio_skin::kPictures)
    if (name == t.name) {
      const auto& e = entry(name);
      return {-t.x, -t.y, e.width - t.x, e.height - t.y};
    }
  ADD_FAILURE() << name << " is not in the skin table";
  return {0, 0, 0, 0};
}

bool inside(const Box& inner, const Box& outer) {
  return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

std::string str(const Box& b) {
  return "(" + std::to_string(b.x1) + ", " + std::to_string(b.y1) + ", " + std::to_string(b.x2) + ", " +
         std::to_string(b.y2) + ")";
}

}  // namespace

TEST(SkinManifest, HoldsTheSkinTableInOrderAndTheFont) {
  const auto& m = manifest();
  const auto& table = talvio_skin::kPictures;
  ASSERT_EQ(std::size(table), 55u);
  ASSERT_EQ(m.size(), 56u);
  for (size_t i = 0; i < std::size(table); ++i) EXPECT_EQ(m[i].name, table[i].name) << "entry " << i;
  EXPECT_EQ(m[55].name, "font_02");
}

// Kinds: the background is an opaque palette picture, the load and save
// buttons are rectangles, the font is a one-colour strip; everything else is
// drawn over the background, rotated or at fractional positions, so it has
// alpha.
TEST(SkinManifest, KindsFollowHowEachPictureIsDrawn) {
  for (const auto& e : manifest()) {
    SCOPED_TRACE(e.name);
    apic::Spec spec{e.kind, e.bits, e.marker, e.width, e.height};
    std::string why;
    EXPECT_TRUE(apic::check_spec(spec, why)) << why;
    if (e.name == "bkg_21_main") {
      EXPECT_EQ(e.kind, 0);
      EXPECT_EQ(e.bits, 8);
      EXPECT_EQ(e.width, 300);
      EXPECT_EQ(e.height, 338);
    } else if (e.name.rfind("pb_39_", 0) == 0 || e.name.rfind("pb_40_", 0) == 0) {
      EXPECT_EQ(e.kind, 0);
    } else if (e.name == "font_02") {
      EXPECT_EQ(e.kind, 2);
      EXPECT_EQ(e.bits, 0);
      EXPECT_EQ(e.width, 1926);
      EXPECT_EQ(e.height, 13);
    } else {
      EXPECT_EQ(e.kind, 1);
    }
    if (e.name == "pb_55_0") {
      EXPECT_EQ(e.marker, -1);
      EXPECT_EQ(e.bits, 8);
      EXPECT_EQ(e.width, 31);
      EXPECT_EQ(e.height, 31);
    } else {
      EXPECT_EQ(e.marker, 1);
    }
  }
}

// Every picture fits the hit box of the control that shows it, where the
// control places it (fader handles over their whole travel), and has the size
// its control is drawn for.
TEST(SkinManifest, SizesFitAnchorsAndHitBoxes) {
  struct Fit {
    std::vector<std::string> pictures;
    Box hit;
    int travel;  // a horizontal fader's pixel range
  };
  auto names = [](const char* prefix, int from, int to) {
    std::vector<std::string> v;
    for (int k = from; k <= to; ++k) v.push_back(prefix + std::to_string(k));
    return v;
  };
  std::vector<Fit> fits = {
      {names("kn_11_", 0, 3), {-48, -48, 48, 48}, 0},
      {{"kn_11_p", "arw_middlesize"}, {-48, -48, 48, 48}, 0},
      {names("kn_12_", 0, 7), {-26, -26, 27, 27}, 0},
      {{"kn_12_p", "arw_littlesize"}, {-26, -26, 27, 27}, 0},
      {{"ff_11_0", "ff_11_1"}, {-12, -26, 16, 15}, 0},
      {{"ff_10_0", "ff_10_1"}, {-12, -11, 12, 10}, 0},
      {{"pb_39_0", "pb_39_1", "pb_40_0", "pb_40_1"}, {0, 0, 37, 16}, 0},
      {{"pb_55_0", "pb_55_1"}, {-15, -15, 16, 16}, 0},
      {{"fd_03"}, {-5, -14, 99, 17}, 90},
      {{"fd_07"}, {-5, -12, 59, 17}, 50},
      {{"sp_03_up_0", "sp_03_up_1", "sp_03_hnd_0", "sp_03_hnd_1", "sp_03_dwn_0", "sp_03_dwn_1"}, {-21, -32, 25, 34}, 0},
  };
  for (int k = 31; k <= 38; ++k)
    fits.push_back({{"pb_" + std::to_string(k) + "_0", "pb_" + std::to_string(k) + "_1"}, {-9, -9, 8, 8}, 0});
  for (const auto& f : fits)
    for (const auto& name : f.pictures) {
      Box b = box_of(name);
      EXPECT_TRUE(inside(b, f.hit)) << name << " " << str(b) << " outside " << str(f.hit);
      b.x1 += f.travel;
      b.x2 += f.travel;
      EXPECT_TRUE(inside(b, f.hit)) << name << " at the end of its travel " << str(b) << " outside " << str(f.hit);
    }

  // Knob faces are centred on their anchor, at about the sizes asked for.
  for (int k = 0; k < 4; ++k) {
    const Box b = box_of("kn_11_" + std::to_string(k));
    EXPECT_LE(std::abs(b.x1 + b.x2), 1);
    EXPECT_LE(std::abs(b.y1 + b.y2), 1);
    EXPECT_NEAR(b.x2 - b.x1, 72, 2);
  }
  for (int k = 0; k < 8; ++k) {
    const Box b = box_of("kn_12_" + std::to_string(k));
    EXPECT_LE(std::abs(b.x1 + b.x2), 1);
    EXPECT_LE(std::abs(b.y1 + b.y2), 1);
    EXPECT_NEAR(b.x2 - b.x1, 40, 2);
  }
  // Pointers are drawn from their anchor outward along the radius: from the
  // pointer radius to within the knob's hit box.
  EXPECT_LE(25 + box_of("kn_11_spn").x2, 48);
  EXPECT_LE(15 + box_of("kn_12_spn").x2, 26);
  EXPECT_EQ(box_of("kn_11_spn").y2 - box_of("kn_11_spn").y1, 3);
  // The spin's arrows sit above and below its origin, the handle between them.
  EXPECT_LE(box_of("sp_03_up_0").y2, box_of("sp_03_hnd_0").y1);
  EXPECT_LE(box_of("sp_03_hnd_0").y2, box_of("sp_03_dwn_0").y1);
  EXPECT_LT(box_of("sp_03_up_0").y2, 0);
  EXPECT_GT(box_of("sp_03_dwn_0").y1, 0);
  // Sizes the controls are drawn for.
  EXPECT_EQ(entry("ff_10_0").width, 24);
  EXPECT_EQ(entry("ff_10_0").height, 16);
  EXPECT_EQ(entry("pb_31_0").width, 16);
  EXPECT_EQ(entry("pb_31_0").height, 16);
  EXPECT_EQ(entry("pb_39_0").width, 37);
  EXPECT_EQ(entry("pb_39_0").height, 16);
  EXPECT_EQ(entry("pb_55_0").width, 31);
  // Every picture's pairs (push-button frames, switch states) share one size.
  for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{
           {"ff_10_0", "ff_10_1"}, {"ff_11_0", "ff_11_1"}, {"pb_55_0", "pb_55_1"}, {"sp_03_up_0", "sp_03_up_1"},
           {"sp_03_dwn_0", "sp_03_dwn_1"}, {"sp_03_hnd_0", "sp_03_hnd_1"}, {"tl_01_0", "tl_01_1"}}) {
    EXPECT_EQ(entry(a).width, entry(b).width) << a;
    EXPECT_EQ(entry(a).height, entry(b).height) << a;
  }
}

// The generator run again gives the committed manifest and pictures, so the
// script and the pictures cannot drift apart. It also writes the contact sheet
// into the build folder for people to look at.
TEST(SkinGenerator, RedrawsTheCommittedSkin) {
  const fs::path out = fs::temp_directory_path() / ("velbrin-skin-" + std::to_string(getpid()));
  testsupport::remove_when_the_program_ends(out);
  fs::remove_all(out);
  const std::string cmd = std::string("python3 '") + SKIN_GENERATOR + "' --out '" + out.string() + "' --sheet '" +
                          BUILD_DIR + "/skin_contact_sheet.png'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  EXPECT_EQ(skin_test::read_bytes((out / "manifest.txt").string()),
            skin_test::read_bytes(std::string(SKIN_DIR) + "/manifest.txt"));
  std::set<std::string> committed, expected;
  for (const auto& f : fs::directory_iterator(SKIN_DIR))
    if (f.path().extension() == ".png") committed.insert(f.path().stem().string());
  for (const auto& e : manifest()) {
    expected.insert(e.name);
    SCOPED_TRACE(e.name);
    apic::Image fresh, kept;
    std::string why;
    ASSERT_TRUE(apic::decode_png(skin_test::read_bytes((out / (e.name + ".png")).string()), fresh, why)) << why;
    ASSERT_TRUE(apic::decode_png(skin_test::read_bytes(std::string(SKIN_DIR) + "/" + e.name + ".png"), kept, why))
        << why;
    EXPECT_EQ(fresh.width, kept.width);
    EXPECT_EQ(fresh.height, kept.height);
    EXPECT_TRUE(fresh.rgba == kept.rgba) << "tools/skin/gen_skin.py draws it differently now";
  }
  EXPECT_EQ(committed, expected) << "the skin folder holds exactly the manifest's pictures";
  fs::remove_all(out);
}

namespace {

struct Resource {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

Resource find_apic(const std::string& name) {
  HRSRC found = FindResourceA(nullptr, name.c_str(), "APIC");
  if (!found) return {};
  return {static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found))),
          static_cast<size_t>(SizeofResource(nullptr, found))};
}

std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Each resource, under its own name and the upper-case one, decodes to the
// pixels of its committed PNG.
TEST(SkinResources, EveryPictureIsEmbeddedAsItsPng) {
  for (const auto& e : manifest()) {
    SCOPED_TRACE(e.name);
    const Resource r = find_apic(e.name);
    ASSERT_NE(r.data, nullptr);
    const Resource u = find_apic(upper(e.name));
    EXPECT_EQ(u.data, r.data);
    skin_test::ApicHeader h;
    std::vector<uint8_t> rgba;
    std::string why;
    ASSERT_TRUE(skin_test::unpack_apic(r.data, r.size, h, rgba, why)) << why;
    EXPECT_EQ(h.marker, e.marker);
    EXPECT_EQ(h.kind, e.kind);
    EXPECT_EQ(h.bpp, e.bits);
    EXPECT_EQ(h.width, e.width);
    EXPECT_EQ(h.height, e.height);
    apic::Image png;
    ASSERT_TRUE(apic::decode_png(skin_test::read_bytes(std::string(SKIN_DIR) + "/" + e.name + ".png"), png, why));
    EXPECT_TRUE(rgba == png.rgba);
  }
}

TEST(SkinResources, BackgroundAndSetupButtonHeaders) {
  const Resource bkg = find_apic("BKG_21_MAIN");
  ASSERT_NE(bkg.data, nullptr);
  ASSERT_GE(bkg.size, 1060u + 300 * 338);
  int32_t header[9];
  std::memcpy(header, bkg.data, sizeof header);
  const int32_t expected[9] = {1, 36, 0, 8, 300, 338, 256, 1060, 36};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(header[i], expected[i]) << "field " << i;
  EXPECT_EQ(bkg.size, 1060u + 300 * 338);

  const Resource setup = find_apic("PB_55_0");
  ASSERT_NE(setup.data, nullptr);
  std::memcpy(header, setup.data, sizeof header);
  EXPECT_EQ(header[0], -1);
  EXPECT_EQ(header[2], 1);
  EXPECT_EQ(header[3], 8);
  EXPECT_EQ(header[4], 31);
  EXPECT_EQ(header[5], 31);
}

// Number fields draw dark text straight on the background: their text areas
// are one plain light colour.
TEST(SkinResources, NumberFieldsLieOnPlainLightBackground) {
  const Resource bkg = find_apic("bkg_21_main");
  ASSERT_NE(bkg.data, nullptr);
  skin_test::ApicHeader h;
  std::vector<uint8_t> rgba;
  std::string why;
  ASSERT_TRUE(skin_test::unpack_apic(bkg.data, bkg.size, h, rgba, why)) << why;
  // Text areas (x, y, width; 12 rows) in window coordinates.
  const int fields[][3] = {{108, 267, 72}, {4, 313, 72}, {224, 197, 72}, {4, 206, 72},
                           {224, 313, 72}, {20, 91, 24}, {156, 28, 24}};
  for (const auto& f : fields) {
    SCOPED_TRACE("field at " + std::to_string(f[0]) + ", " + std::to_string(f[1]));
    const uint8_t* first = &rgba[(static_cast<size_t>(f[1]) * 300 + f[0]) * 4];
    EXPECT_GT(first[0] + first[1] + first[2], 3 * 200) << "light";
    for (int y = f[1]; y < f[1] + 12; ++y)
      for (int x = f[0]; x < f[0] + f[2]; ++x)
        ASSERT_EQ(std::memcmp(&rgba[(static_cast<size_t>(y) * 300 + x) * 4], first, 4), 0) << x << ", " << y;
  }
}

// The font strip: its marker row alternates cell by cell, 256 cells mostly 8
// pixels wide, and every printable character has ink in its 12 rows.
TEST(SkinResources, FontStripHas256CellsWithPrintableGlyphs) {
  const Resource font = find_apic("FONT_02");
  ASSERT_NE(font.data, nullptr);
  skin_test::ApicHeader h;
  std::vector<uint8_t> rgba;
  std::string why;
  ASSERT_TRUE(skin_test::unpack_apic(font.data, font.size, h, rgba, why)) << why;
  EXPECT_EQ(h.kind, 2);
  EXPECT_EQ(h.bpp, 0);
  ASSERT_EQ(h.width, 1926);
  ASSERT_EQ(h.height, 13);
  auto cov = [&](int x, int y) { return rgba[(static_cast<size_t>(y) * h.width + x) * 4]; };
  std::vector<std::pair<int, int>> cells;  // start, width
  for (int x = 0; x < h.width; ++x) {
    if (x == 0 || cov(x, 12) != cov(x - 1, 12)) cells.push_back({x, 0});
    ++cells.back().second;
  }
  ASSERT_EQ(cells.size(), 256u);
  EXPECT_GE(std::count_if(cells.begin(), cells.end(), [](auto c) { return c.second == 8; }), 200);
  for (int code = 32; code < 127; ++code) {
    int ink = 0;
    for (int y = 0; y < 12; ++y)
      for (int x = cells[code].first; x < cells[code].first + cells[code].second; ++x) ink += cov(x, y) > 0;
    if (code == ' ')
      EXPECT_EQ(ink, 0);
    else
      EXPECT_GT(ink, 0) << "character " << static_cast<char>(code);
  }
}
