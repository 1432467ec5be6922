// The installer's skin: the committed pictures against their generator, and
// every picture the shipped pages name, as the program finds it among its
// resources, decoded by the PNG loader and uploaded as a texture on the
// software device. The generator also writes the contact sheet, for a person
// to judge: build/pinst_skin_contact_sheet.png.
#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "../../platform/d3d9/d3d9_fixture.h"
#include "Engine.h"
#include "log_capture.h"
#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/ImageLoader.h"
#include "nuv/ulix/directx/DirectXContext.h"
#include "nuv/ulix/directx/DirectXEngine.h"
#include "nuv/ulix/directx/Image.h"
#include "program_end.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The resource names of the pictures the shipped script names, as the
// widgets ask for them: a button's three looks, else the path's ".png".
// The skin-choice page is left out: the shipped variables never show it.
std::set<std::string> pictures_the_pages_name() {
  const std::string script = read_bytes(PINST_SCRIPT);
  std::set<std::string> buttons, skin_choice{"nuv.select.skin.back"}, names;
  const std::regex button(R"(create_button\(\{path: "rsrc://([a-z.]+)\")");
  const std::regex flip_flop(R"(create_flip_flop\(\{path: "rsrc://([a-z.]+)\")");
  const std::regex any(R"("rsrc://(nuv\.[a-z.]+)\")");
  for (std::sregex_iterator it(script.begin(), script.end(), button), end; it != end; ++it) buttons.insert((*it)[1]);
  for (std::sregex_iterator it(script.begin(), script.end(), flip_flop), end; it != end; ++it)
    skin_choice.insert((*it)[1]);
  for (std::sregex_iterator it(script.begin(), script.end(), any), end; it != end; ++it) {
    const std::string path = (*it)[1];
    if (skin_choice.count(path)) continue;
    if (buttons.count(path)) {
      for (const char* look : {".on.png", ".off.png", ".over.png"}) names.insert(upper(path + look));
    } else {
      names.insert(upper(path + ".png"));
    }
  }
  // The text field's pointer, which the field asks for by name.
  names.insert("NUV.CURSOR.IBEAM.PNG");
  return names;
}

TEST(InstallerSkin, GeneratorRedrawsTheCommittedPictures) {
  const fs::path out = fs::temp_directory_path() / ("velbrin-pinst-skin-" + std::to_string(getpid()));
  testsupport::remove_when_the_program_ends(out);
  fs::remove_all(out);
  const std::string cmd = std::string("python3 '") + PINST_SKIN_GENERATOR + "' --out '" + out.string() +
                          "' --sheet '" + VELBRIN_BUILD_DIR + "/pinst_skin_contact_sheet.png'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::set<std::string> drawn, committed;
  for (const auto& f : fs::directory_iterator(out)) drawn.insert(f.path().filename().string());
  for (const auto& f : fs::directory_iterator(PINST_SKIN_DIR)) committed.insert(f.path().filename().string());
  EXPECT_EQ(drawn, committed);
  for (const std::string& name : drawn) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(read_bytes(out / name) == read_bytes(fs::path(PINST_SKIN_DIR) / name))
        << "tools/pinst_skin/gen_pinst_skin.py draws it differently now: rerun it and commit";
  }
  fs::remove_all(out);
}

TEST(InstallerSkin, HoldsExactlyThePicturesThePagesName) {
  const std::set<std::string> named = pictures_the_pages_name();
  std::set<std::string> committed;
  for (const auto& f : fs::directory_iterator(PINST_SKIN_DIR)) committed.insert(f.path().filename().string());
  EXPECT_EQ(committed, named);
  // The scripts' pages, as the sizes below expect them.
  for (const char* name : {"NUV.WELCOME.PNG", "NUV.LICENSE.PNG", "NUV.ACCEPT.ON.PNG", "NUV.NOT.ACCEPT.OVER.PNG",
                           "NUV.PATH.VST.BACK.PNG", "NUV.TEXT.PNG", "NUV.PROGRESS.PNG", "NUV.QUIT.OFF.PNG"})
    EXPECT_TRUE(named.count(name)) << name;
}

// A window on the software device, to upload pictures as textures.
class Device {
 public:
  Device() : hwnd(d3d9_test::make_window(500, 350)) {
    engine = std::make_unique<nuv::ulix::DirectXEngine>(hwnd);
    gc = std::make_unique<nuv::ulix::DirectXContext>(engine.get());
  }
  ~Device() {
    gc.reset();
    engine.reset();
    DestroyWindow(hwnd);
  }
  HWND hwnd = nullptr;
  std::unique_ptr<nuv::ulix::DirectXEngine> engine;
  std::unique_ptr<nuv::ulix::DirectXContext> gc;
};

struct Size {
  int width, height;
};

// What the pages need of each picture's size.
Size size_for(const std::string& name) {
  static const std::map<std::string, Size> exact = {
      {"NUV.LICENSE.PNG", {395, 1316}}, {"NUV.SCROLL.HANDLE.PNG", {7, 7}}, {"NUV.TEXT.PNG", {3, 3}},
      {"NUV.PROGRESS.PNG", {49, 11}},   {"NUV.CURSOR.IBEAM.PNG", {7, 17}},
  };
  auto found = exact.find(name);
  if (found != exact.end()) return found->second;
  if (name.ends_with(".BACK.PNG") || name == "NUV.WELCOME.PNG") return {500, 350};
  return {0, 0};  // a button's look
}

TEST(InstallerSkin, EveryPictureLoadsAsTheProgramLoadsIt) {
  Device device;
  for (const std::string& name : pictures_the_pages_name()) {
    SCOPED_TRACE(name);
    std::vector<char> bytes;
    // Asked for as the widgets ask, in the scripts' lower case.
    std::string url = "rsrc://" + name;
    for (char& c : url) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_EQ(nuv::pinst::Engine::load_url(bytes, url), 0);
    nuv::ulix::Bitmap bitmap;
    ASSERT_TRUE(nuv::ulix::ImageLoader::use_instance().load_from_memory(bitmap, bytes.data(), int(bytes.size()),
                                                                          true));
    EXPECT_FALSE(bitmap.is_fully_transparent());
    const Size want = size_for(name);
    if (want.width) {
      EXPECT_EQ(bitmap.get_width(), want.width);
      EXPECT_EQ(bitmap.get_height(), want.height);
    } else {
      // Buttons: Accept and Not accept lie 33 pixels apart.
      EXPECT_LE(bitmap.get_width(), 120);
      EXPECT_LE(bitmap.get_height(), 30);
    }
    testsupport::LogCapture log;
    nuv::ulix::Image image(*device.gc, bitmap, 0, 0, 1);
    EXPECT_FALSE(image.is_empty());
    EXPECT_FALSE(log.has_part("fully transparent"));
  }
}

TEST(InstallerSkin, TheIBeamIsFoundByNameWithItsHotSpotOnTheBeam) {
  nuv::ulix::Bitmap cursor;
  ASSERT_TRUE(nuv::ulix::ImageLoader::use_instance().load(cursor, "nuv.cursor.ibeam.png", false));
  ASSERT_EQ(cursor.get_width(), 7);
  EXPECT_EQ(cursor.get_pixel_ptr(3, 8)->a, 255);
  EXPECT_LT(cursor.get_pixel_ptr(3, 8)->r, 64);
}

// A button's three looks differ in most of their pixels; no two buttons
// look the same.
TEST(InstallerSkin, ButtonLooksAreToldApartAtAGlance) {
  const auto load = [](const std::string& name) {
    std::vector<char> bytes;
    nuv::ulix::Bitmap bitmap;
    EXPECT_EQ(nuv::pinst::Engine::load_url(bytes, "rsrc://" + name), 0) << name;
    nuv::ulix::ImageLoader::use_instance().load_from_memory(bitmap, bytes.data(), int(bytes.size()), false);
    return bitmap;
  };
  const auto differing = [](const nuv::ulix::Bitmap& a, const nuv::ulix::Bitmap& b) {
    if (a.get_width() != b.get_width() || a.get_height() != b.get_height()) return 1.0;
    int n = 0;
    for (int i = 0; i < a.get_nbr_pixels(); ++i)
      if (!(*a.get_pixel_ptr(i) == *b.get_pixel_ptr(i))) ++n;
    return double(n) / a.get_nbr_pixels();
  };
  for (const char* button : {"nuv.accept", "nuv.not.accept", "nuv.next", "nuv.cancel", "nuv.select", "nuv.quit"}) {
    SCOPED_TRACE(button);
    const std::string path = button;
    const auto off = load(path + ".off.png"), over = load(path + ".over.png"), on = load(path + ".on.png");
    EXPECT_GT(differing(off, on), 0.5);
    EXPECT_GT(differing(over, on), 0.5);
    EXPECT_GT(differing(off, over), 0.5);
  }
  EXPECT_GT(differing(load("nuv.accept.off.png"), load("nuv.not.accept.off.png")), 0.02);
}

// Where a widget sits, its page's background is plain: each row of the
// widget's rectangle holds one colour.
TEST(InstallerSkin, BackgroundsArePlainWhereWidgetsSit) {
  struct Case {
    const char* background;
    std::vector<std::array<int, 4>> widgets;  // x, y, width, height
  };
  const std::array<int, 4> button_at_374_296{374, 296, 110, 28};
  const Case cases[] = {
      {"nuv.welcome.png", {{21, 15, 400, 50}}},
      {"nuv.license.back.png", {{49, 41, 402, 217}, {374, 276, 110, 28}, {374, 309, 110, 28}}},
      {"nuv.path.vst.back.png", {{56, 193, 300, 19}, button_at_374_296, {247, 296, 110, 28}, {374, 191, 110, 28}}},
      {"nuv.path.back.png", {{56, 193, 300, 19}, button_at_374_296, {247, 296, 110, 28}, {374, 191, 110, 28}}},
      {"nuv.install.back.png", {{75, 206, 350, 11}}},
      {"nuv.end.back.png", {{75, 206, 350, 11}, button_at_374_296}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.background);
    std::vector<char> bytes;
    ASSERT_EQ(nuv::pinst::Engine::load_url(bytes, std::string("rsrc://") + c.background), 0);
    nuv::ulix::Bitmap page;
    ASSERT_TRUE(nuv::ulix::ImageLoader::use_instance().load_from_memory(page, bytes.data(), int(bytes.size()), false));
    for (const auto& [x, y, w, h] : c.widgets) {
      int busy_rows = 0;
      for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col)
          if (!(*page.get_pixel_ptr(col, row) == *page.get_pixel_ptr(x, row))) {
            ++busy_rows;
            break;
          }
      EXPECT_EQ(busy_rows, 0) << "at " << x << ", " << y;
    }
  }
}

}  // namespace
