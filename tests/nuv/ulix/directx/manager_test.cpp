// The image manager's cache and the fragment program builder.
#include "engine_fixture.h"
#include "nuv/ulix/ImageManager.h"
#include "nuv/ulix/directx/FragmentProgramManager.h"
#include "nuv/ulix/directx/ShaderFloat4.h"
#include "nuv/ulix/directx/ShaderTexture.h"

namespace directx_test {
namespace {

using nuv::ulix::FragmentProgramManager;
using nuv::ulix::Image;
using nuv::ulix::ImageManager;
using nuv::ulix::ShaderFloat4;
using nuv::ulix::ShaderTexture;
using nuv::ulix::SprungImage;

class ImageManagerTest : public EngineTest {
 protected:
  // Empties the singleton manager before the base tear-down, so each test starts with size() at
  // zero.
  void TearDown() override {
    ImageManager::use_instance().release_all();
    EngineTest::TearDown();
  }
  static std::string path(const char* name) { return std::string(DATA_DIR) + "/" + name; }
};

TEST_F(ImageManagerTest, OneEntryPerEngineNameAndOptions) {
  open(32, 32);
  ImageManager& m = ImageManager::use_instance();
  // The same engine, path, filter and options give an equal Image, and the repeat adds no entry.
  const Image a = m.get_image(*gc, path("tile16.png"), nullptr, 0, 0, 1);
  const Image again = m.get_image(*gc, path("tile16.png"), nullptr, 0, 0, 1);
  EXPECT_FALSE(a.is_empty());
  EXPECT_EQ(a, again);
  EXPECT_EQ(a.get_name(), path("tile16.png"));
  EXPECT_EQ(m.size(), 1u);
  // Changing the last option or adding a filter makes separate entries, three in all.
  const Image smooth_off = m.get_image(*gc, path("tile16.png"), nullptr, 0, 0, 0);
  const Image grey = m.get_image(*gc, path("tile16.png"), &ImageManager::desaturate, 0, 0, 1);
  EXPECT_NE(smooth_off, a);
  EXPECT_NE(grey, a);
  EXPECT_EQ(m.size(), 3u);
  // A second engine gets its own entries.
  HWND window = d3d9_test::make_window(16, 16);
  {
    // A second engine does not share the first engine's entries.
    DirectXEngine second(window);
    DirectXContext gc2(&second);
    const Image b = m.get_image(gc2, path("tile16.png"), nullptr, 0, 0, 1);
    EXPECT_NE(b, a);
    EXPECT_EQ(b.get_engine(), &second);
    const SprungImage s = m.get_sprung_image(gc2, path("tile16.png"), Rect(4, 4, 8, 8), nullptr, 0, 0, 1);
    // Column 1 is the middle of the 4,4,8,8 split, 8 wide; the nine-cell entry also counts, making
    // 5.
    EXPECT_EQ(s.get_col_width(1), 8);
    EXPECT_EQ(m.size(), 5u);
    nuv_test::LogCapture log;
    // Removing the second engine's two entries leaves 3. b still holds its texture, so exactly one
    // leak line names the file.
    m.release_engine(&second);
    EXPECT_EQ(m.size(), 3u);
    // `b` and `s` still hold their textures: only the Image is reported.
    const auto messages = log.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Image " + path("tile16.png") + " leaked.");
  }
  DestroyWindow(window);
}

TEST_F(ImageManagerTest, FailedLoadsAreNotCached) {
  open(32, 32);
  ImageManager& m = ImageManager::use_instance();
  nuv_test::LogCapture log;
  // A missing file yields empty results, caches nothing and logs nothing.
  EXPECT_TRUE(m.get_image(*gc, path("missing.png"), nullptr, 0, 0, 1).is_empty());
  EXPECT_TRUE(m.get_sprung_image(*gc, path("missing.png"), Rect(1, 1, 1, 1), nullptr, 0, 0, 1).is_empty());
  EXPECT_EQ(m.size(), 0u);
  EXPECT_TRUE(log.messages().empty());
}

TEST_F(ImageManagerTest, ReleaseAllReportsAHeldCopyOnce) {
  open(32, 32);
  ImageManager& m = ImageManager::use_instance();
  const Image held = m.get_image(*gc, path("odd10x6.png"), nullptr, 0, 0, 1);
  m.get_image(*gc, path("tile16.png"), nullptr, 0, 0, 1);
  nuv_test::LogCapture log;
  // Only the image still held outside the manager is reported, once, at level 2 from the
  // ImageManager source; held keeps its texture after the release.
  m.release_all();
  const auto entries = log.take();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, 2);
  EXPECT_EQ(entries[0].message, "Image " + path("odd10x6.png") + " leaked.");
  EXPECT_EQ(entries[0].source.rfind("ImageManager, ", 0), 0u);
  EXPECT_NE(held.get_texture(), nullptr);
  EXPECT_EQ(m.size(), 0u);
}

TEST_F(ImageManagerTest, ScaledImagesAreResampledOnlyToANewSize) {
  open(32, 32);
  ImageManager& m = ImageManager::use_instance();
  // A scaled request is its own entry even when the size equals the picture's.
  const Image same = m.get_scaled_image(*gc, path("tile16.png"), Size(16, 16), nullptr, 0, 0, 1);
  const Image plain = m.get_image(*gc, path("tile16.png"), nullptr, 0, 0, 1);
  EXPECT_NE(same, plain);  // two entries
  EXPECT_EQ(same.get_width(), 16u);
  // Fractional sizes are truncated: 8.9 x 4.2 gives 8 x 4.
  const Image half = m.get_scaled_image(*gc, path("tile16.png"), Size(8.9f, 4.2f), nullptr, 0, 0, 1);
  EXPECT_EQ(half.get_width(), 8u);
  EXPECT_EQ(half.get_height(), 4u);
  // The unchanged picture draws exactly as the plain one.
  frame([&] {
    // Copy mode writes the texels unchanged, so the two 16 x 16 copies can be compared pixel for
    // pixel.
    gc->set_blend_mode_copy();
    gc->draw_image_point(same, Point(0, 0));
    gc->draw_image_point(plain, Point(16, 0));
  });
  const Pixels p = read_back_buffer();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(p.at(x, y), p.at(x + 16, y));
}

TEST(ImageManager, DesaturateAveragesTheColours) {
  Bitmap b = solid(2, 1, 200, 30, 60, 90);
  // 30 + 60 + 90 = 180, and 180 × 85 = 15300, which >> 8 gives 59 for each colour channel; the
  // alpha of 200 is kept.
  ImageManager::desaturate(b);
  EXPECT_EQ(*b.get_pixel_ptr(0), (nuv::ulix::PixArgb{59, 59, 59, 200}));  // 180 × 85 >> 8
}

TEST(FragmentProgram, TextsAndTemporaries) {
  auto& manager = FragmentProgramManager::use_instance();
  // build() hands over result, colour, texture, coordinate and parameter. Assigning colour to
  // result gives a single MOV between the "!!ARBfp1.0" header and END.
  const std::string copy =
      manager.build([](ShaderFloat4& result, ShaderFloat4& color, ShaderTexture&, ShaderFloat4&, ShaderFloat4&) {
        result.assign(color);
      });
  EXPECT_EQ(copy, "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND");
  int first = -1;
  const std::string sampled = manager.build(
      [&](ShaderFloat4& result, ShaderFloat4& color, ShaderTexture& texture, ShaderFloat4& coord, ShaderFloat4& param) {
        // Each ShaderFloat4 takes the next tmpN name from a counter; first is read from the digits
        // after the three-letter prefix.
        ShaderFloat4 a;
        ShaderFloat4 b;
        first = std::stoi(a.get_name().substr(3));
        a.sample(texture, coord);
        b.assign(a);
        b.mul(color);
        b.a.mul(0.5f);
        b.r.add(param.x);
        b.g.sin(param.y);
        b.b.cos(param.y);
        result.assign(b);
      });
  const std::string t0 = "tmp" + std::to_string(first);
  const std::string t1 = "tmp" + std::to_string(first + 1);
  // The text has one TEMP line per temporary, then one instruction per call in call order.
  // Component calls such as b.a.mul write masked operands, and param.x becomes program.local[0].x.
  EXPECT_EQ(sampled, "!!ARBfp1.0\nTEMP " + t0 + ";\nTEMP " + t1 + ";\nTEX " + t0 +
                         ", fragment.texcoord[0], texture[0], 2D;\nMOV " + t1 + ", " + t0 + ";\nMUL " + t1 + ", " +
                         t1 + ", fragment.color;\nMUL " + t1 + ".a, " + t1 + ".a, 0.5;\nADD " + t1 + ".r, " + t1 +
                         ".r, program.local[0].x;\nSIN " + t1 + ".g, program.local[0].y;\nCOS " + t1 +
                         ".b, program.local[0].y;\nMOV result.color, " + t1 + ";\nEND");
  // The counter is never reset: the next build goes on counting.
  std::string next;
  manager.build([&](ShaderFloat4&, ShaderFloat4&, ShaderTexture&, ShaderFloat4&, ShaderFloat4&) {
    ShaderFloat4 c;
    next = c.get_name();
  });
  // The previous build used first and first + 1, so a new temporary gets first + 2.
  EXPECT_EQ(next, "tmp" + std::to_string(first + 2));
}

TEST_F(EngineTest, EngineBuildsFragmentProgramsThroughTheManager) {
  open(16, 16);
  const std::string text = engine->build_fragment_program(
      [](ShaderFloat4& result, ShaderFloat4&, ShaderTexture&, ShaderFloat4&, ShaderFloat4& param) {
        result.assign(param);
      });
  // The engine's builder returns the manager's text, with param mapped to program.local[0].
  EXPECT_EQ(text, "!!ARBfp1.0\nMOV result.color, program.local[0];\nEND");
}

}  // namespace
}  // namespace directx_test
