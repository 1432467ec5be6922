// Cursor arbitration as the system cursor shows it, custom cursors made from
// images and their cache, and the cursor back end's mask.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app_test_util.h"
#include "nuv/ulix/Application.h"
#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/Cursor.h"
#include "nuv/ulix/CursorLink.h"
#include "nuv/ulix/CursorManager.h"
#include "nuv/ulix/win32/ApplicationImpl.h"
#include "nuv/ulix/win32/CursorImpl.h"
#include "program_end.h"
#include "win32_testing.h"
#include "win32_testing_desktop.h"
#include "win32_testing_ui.h"

namespace {

using nuv::ulix::Application;
using nuv::ulix::Cursor;
using nuv::ulix::CursorLink;
using nuv::ulix::CursorManager;

// Shared system cursors loaded by resource number. A shared cursor always has the same handle, so
// it can be compared with the current cursor.
HCURSOR arrow() { return LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); }
HCURSOR ibeam() { return LoadCursorW(nullptr, MAKEINTRESOURCEW(32513)); }

// Every pixel is opaque with red 200. The other channels stay as resize leaves them, which the
// color check below expects to be zero.
nuv::ulix::Bitmap solid(int width, int height) {
  nuv::ulix::Bitmap bitmap;
  bitmap.resize(width, height);
  for (int i = 0; i < width * height; ++i) {
    bitmap.get_pixel_ptr(i)->a = 255;
    bitmap.get_pixel_ptr(i)->r = 200;
  }
  return bitmap;
}

// Each step's act runs, then update_cursor, then both checks.
struct Step {
  const char* what;
  std::function<void()> act;
  std::function<HCURSOR()> shown;  // the system cursor after update_cursor
  int hidden;                      // how far ShowCursor's counter is below where it started
};

TEST(CursorArbitration, TheWinnerAsTheSystemCursorShowsIt) {
  auto& app = Application::use_instance();
  const int start = win32test::cursor_count();
  Cursor custom(solid(8, 8), nuv::wexa::Point(1, 2));
  ASSERT_NE(custom.use_impl().get_handle(), nullptr);
  auto a = std::make_unique<CursorLink>();
  auto b = std::make_unique<CursorLink>();
  auto c = std::make_unique<CursorLink>();
  a->set_priority(5);
  b->set_priority(5);
  // The steps share one state in order, each expecting the requests left by those before it. Among
  // links at the same priority the latest request wins, and c's forced request outranks both.
  const std::vector<Step> steps = {
      {"no request: the arrow", [] {}, arrow, 0},
      {"a: the I-beam at 5", [&] { a->set_cursor(Application::CursorKind_IBEAM); }, ibeam, 0},
      {"c forces the arrow at 1000000", [&] { c->force_cursor(); }, arrow, 0},
      {"c withdraws: a applies again", [&] { c->release_cursor(); }, ibeam, 0},
      {"b at the same priority, later: b wins", [&] { b->set_cursor(Application::CursorKind_ARROW_ALT); }, arrow, 0},
      {"a asks again: now the last, it wins", [&] { a->set_cursor(Application::CursorKind_IBEAM); }, ibeam, 0},
      {"a hides the cursor", [&] { a->hide_cursor(); }, ibeam, 1},
      {"a asks for a custom cursor: still hidden", [&] { a->set_cursor(&custom); },
       [&] { return custom.use_impl().get_handle(); }, 1},
      {"a shows it again", [&] { a->show_cursor(true); }, [&] { return custom.use_impl().get_handle(); }, 0},
      {"a custom cursor of none changes nothing", [&] { a->set_cursor(static_cast<Cursor*>(nullptr)); },
       [&] { return custom.use_impl().get_handle(); }, 0},
      {"everybody withdraws: the arrow", [&] {
         a->release_cursor();
         b->release_cursor();
       }, arrow, 0},
      {"with no request the arrow is selected at every update", [] { SetCursor(nullptr); }, arrow, 0},
      {"the same custom cursor as before is applied again", [&] { a->set_cursor(&custom); },
       [&] { return custom.use_impl().get_handle(); }, 0},
      {"a destroyed link withdraws its request", [&] {
         b->set_cursor(Application::CursorKind_IBEAM);
         b.reset();
       }, [&] { return custom.use_impl().get_handle(); }, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    app.update_cursor();
    EXPECT_EQ(win32test::current_cursor(), step.shown());
    // cursor_count reads ShowCursor's display counter, so hidden 1 means one decrement is still
    // outstanding.
    EXPECT_EQ(start - win32test::cursor_count(), step.hidden);
  }
  // A link without a request: showing or obscuring marks nothing.
  CursorLink idle;
  app.show_cursor(&idle, false);
  app.obscure_cursor(&idle);
  EXPECT_FALSE(idle.is_engaged());
  // a still holds the custom cursor from the later steps. Releasing it must leave no request and
  // put the counter back where it began.
  a->release_cursor();
  app.update_cursor();
  EXPECT_EQ(app.get_cursor_request_count(), 0u);
  EXPECT_EQ(win32test::cursor_count(), start);
}

// A second set_cursor replaces the link's request rather than adding one, yet keeps the hidden
// state from hide_cursor. After release, the cursor shows again and the current kind reads -1.
TEST(CursorArbitration, ARequestReplacesTheLinksRequestsKeepingItsVisibility) {
  auto& app = Application::use_instance();
  CursorLink link;
  link.set_cursor(Application::CursorKind_IBEAM);
  link.hide_cursor();
  link.set_cursor(Application::CursorKind_ARROW);
  EXPECT_EQ(app.get_cursor_request_count(), 1u);
  app.update_cursor();
  EXPECT_FALSE(app.is_cursor_shown());
  EXPECT_EQ(app.get_current_kind(), Application::CursorKind_ARROW);
  link.release_cursor();
  app.update_cursor();
  EXPECT_TRUE(app.is_cursor_shown());
  EXPECT_EQ(app.get_current_kind(), -1);
}

class CursorImages : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name carries the process id. It is registered for removal at program end as well
    // as in TearDown, so it goes away even if a test stops early.
    folder = std::filesystem::temp_directory_path() / ("velbrin_cursor_" + std::to_string(GetCurrentProcessId()));
    testsupport::remove_when_the_program_ends(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string file(const std::string& name) { return (folder / name).string(); }
  std::filesystem::path folder;
};

// get_cursor caches by name and hot spot: the same pair gives the same pointer, and another hot
// spot gives another cursor. A failed load is not cached. The same path returns null while the
// file is missing or undecodable, then a cursor once a real picture is there.
TEST_F(CursorImages, OneCursorPerNameAndHotSpotAndAFailedImageRetried) {
  auto& manager = CursorManager::use_instance();
  Cursor* first = manager.get_cursor("NUV.NEXT.ON.PNG", nuv::wexa::Point(1, 1));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(manager.get_cursor("NUV.NEXT.ON.PNG", nuv::wexa::Point(1, 1)), first);
  Cursor* other = manager.get_cursor("NUV.NEXT.ON.PNG", nuv::wexa::Point(2, 1));
  EXPECT_NE(other, nullptr);
  EXPECT_NE(other, first);

  // Missing, then garbage that does not decode, then a picture: the last
  // call makes the cursor.
  const std::string path = file("late.png");
  EXPECT_EQ(manager.get_cursor(path, nuv::wexa::Point(0, 0)), nullptr);
  std::ofstream(path, std::ios::binary) << "\x89PNG\r\n\x1a\n not really";
  EXPECT_EQ(manager.get_cursor(path, nuv::wexa::Point(0, 0)), nullptr);
  std::filesystem::copy_file(std::filesystem::path(DATA_DIR) / "next_on.png", path,
                             std::filesystem::copy_options::overwrite_existing);
  Cursor* late = manager.get_cursor(path, nuv::wexa::Point(0, 0));
  ASSERT_NE(late, nullptr);
  EXPECT_NE(late->use_impl().get_handle(), nullptr);

  // A frame asking for an image that does not load asks for no cursor.
  CursorLink link;
  // The arrow is set first, so the check shows update_cursor applied nothing for the failed image.
  SetCursor(arrow());
  link.set_cursor(file("missing.png"), nuv::wexa::Point(0, 0));
  Application::use_instance().update_cursor();
  EXPECT_EQ(win32test::current_cursor(), arrow());
  link.release_cursor();
  Application::use_instance().update_cursor();

  // A cursor built straight from a name that does not decode has no handle.
  Cursor broken(file("missing.png"), nuv::wexa::Point(0, 0));
  EXPECT_EQ(broken.use_impl().get_handle(), nullptr);
  broken.apply();
  EXPECT_EQ(win32test::current_cursor(), arrow());
}

// A one-bit row of 20 pixels needs 20 bits, padded to a 16-bit boundary, which is 4 bytes. So the
// mask is 20 × 4 = 80 bytes, and every byte, padding included, must be 0xFF.
TEST(CursorBackEnd, TheMaskOfA20By20CursorIs20RowsOf4Bytes) {
  const size_t icons = win32test::icon_count();
  const size_t gdi_objects = win32test::gdi_object_count();
  const size_t contexts = win32test::device_context_count();
  {
    // Hot spot coordinates are truncated toward zero: 3.9 becomes 3 and 7.2 becomes 7.
    Cursor cursor(solid(20, 20), nuv::wexa::Point(3.9f, 7.2f));
    HCURSOR handle = cursor.use_impl().get_handle();
    ASSERT_NE(handle, nullptr);
    // GetIconInfo hands the caller copies of the mask and color bitmaps. The test deletes them so
    // the GDI count matches at the end.
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(handle, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 3u);  // truncated
    EXPECT_EQ(info.yHotspot, 7u);
    BITMAP mask{};
    ASSERT_EQ(GetObjectW(info.hbmMask, sizeof mask, &mask), static_cast<int>(sizeof mask));
    EXPECT_EQ(mask.bmHeight, 20);
    EXPECT_EQ(mask.bmWidthBytes, 4);
    std::vector<BYTE> bits(80);
    EXPECT_EQ(GetBitmapBits(info.hbmMask, 80, bits.data()), 80);
    EXPECT_EQ(bits, std::vector<BYTE>(80, 0xFF));
    std::vector<uint32_t> pixels(400);
    // 400 pixels of 4 bytes each make 1600. 0xFFC80000 is alpha 255 and red 200, the bitmap's
    // values.
    EXPECT_EQ(GetBitmapBits(info.hbmColor, 1600, pixels.data()), 1600);
    EXPECT_EQ(pixels[0], 0xFFC80000u);  // the bitmap's pixels unchanged
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    // Rebuilt from another image, the old handle is given back.
    cursor.set_image(solid(4, 4), nuv::wexa::Point(0, 0));
    // One icon more than at the start means the 20-by-20 handle was destroyed when the new one was
    // made. Leaving the scope must bring all three counts back.
    EXPECT_EQ(win32test::icon_count(), icons + 1);
  }
  EXPECT_EQ(win32test::icon_count(), icons);
  EXPECT_EQ(win32test::gdi_object_count(), gdi_objects);
  EXPECT_EQ(win32test::device_context_count(), contexts);
  // No mask, no cursor: logged with the Windows error.
  app_test::LogCapture log;
  // With CreateBitmap failing, the cursor has no handle, one message carries the injected error
  // code, and no GDI object is left behind.
  win32test::inject_failure("CreateBitmap", ERROR_NOT_ENOUGH_MEMORY);
  Cursor failed(solid(20, 20), nuv::wexa::Point(0, 0));
  EXPECT_EQ(failed.use_impl().get_handle(), nullptr);
  ASSERT_EQ(log.messages().size(), 1u);
  EXPECT_EQ(log.messages()[0], "create(): Cannot create bitmap mask. Returned Windows error code 0x00000008.");
  EXPECT_EQ(win32test::gdi_object_count(), gdi_objects);
}

}  // namespace
