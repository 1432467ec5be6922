// GDI drawing lands in the top window's frame buffer pixel for pixel: brushes,
// rectangles with and without a pen, a DIB section blitted through a memory
// context (as the editor's rendering buffer does), children drawing into their
// parent's frame, and painting clipped to the update region.
#include "ui_fixture.h"
#include "win32/user_input.h"

namespace {

using namespace ui_test;

constexpr uint32_t kBack = 0x102030;    // RGB(0x10, 0x20, 0x30) as BGRX
constexpr uint32_t kFace = 0xF0F0F0;
constexpr uint32_t kChild = 0x00FF00;

// The tile a DIB section holds: x and y in the low bytes.
uint32_t tile_pixel(int x, int y) { return static_cast<uint32_t>((x * 8) << 16 | (y * 8) << 8 | 0x55); }

LRESULT CALLBACK drawing_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wparam, lparam);
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  HBRUSH back = CreateSolidBrush(RGB(0x10, 0x20, 0x30));
  RECT all{0, 0, 64, 48};
  FillRect(hdc, &all, back);
  DeleteObject(back);
  // A 16 x 12 top-down DIB section filled through its bits, blitted at (4, 6).
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 16;
  info.bmiHeader.biHeight = -12;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(hdc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* pixels = static_cast<uint32_t*>(bits);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) pixels[y * 16 + x] = tile_pixel(x, y);
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ old_bitmap = SelectObject(memory, bitmap);
  BitBlt(hdc, 4, 6, 10, 8, memory, 0, 0, SRCCOPY);  // a part of it, from its top-left corner
  SelectObject(memory, old_bitmap);
  DeleteDC(memory);
  DeleteObject(bitmap);
  // The face strips as the editor paints them: no pen, the face brush.
  HGDIOBJ old_pen = SelectObject(hdc, GetStockObject(NULL_PEN));
  HGDIOBJ old_brush = SelectObject(hdc, GetSysColorBrush(COLOR_3DFACE));
  Rectangle(hdc, 40, 0, 64, 20);
  SelectObject(hdc, GetStockObject(BLACK_PEN));
  SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  Rectangle(hdc, 20, 30, 30, 40);
  SelectObject(hdc, old_pen);
  SelectObject(hdc, old_brush);
  EndPaint(hwnd, &ps);
  return 0;
}

LRESULT CALLBACK child_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wparam, lparam);
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT r{-5, -5, 100, 100};  // drawing beyond the child stays inside it
  HBRUSH brush = CreateSolidBrush(RGB(0, 0xFF, 0));
  FillRect(hdc, &r, brush);
  DeleteObject(brush);
  EndPaint(hwnd, &ps);
  return 0;
}

// What the two procedures must have drawn, built independently.
std::vector<uint32_t> expected_frame() {
  std::vector<uint32_t> frame(64 * 48, kBack);
  auto at = [&](int x, int y) -> uint32_t& { return frame[static_cast<size_t>(y) * 64 + x]; };
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) at(4 + x, 6 + y) = tile_pixel(x, y);
  for (int y = 0; y < 19; ++y)  // without a pen the right and bottom edges stay out
    for (int x = 40; x < 63; ++x) at(x, y) = kFace;
  for (int y = 30; y < 40; ++y)
    for (int x = 20; x < 30; ++x) at(x, y) = (x == 20 || x == 29 || y == 30 || y == 39) ? 0x000000 : 0xFFFFFF;
  for (int y = 24; y < 34; ++y)
    for (int x = 50; x < 60; ++x) at(x, y) = kChild;
  return frame;
}

TEST(Gdi, DrawingLandsInTheFrameBufferPixelForPixel) {
  register_class(u"Drawing", 0, drawing_proc);
  register_class(u"DrawingChild", 0, child_proc);
  HWND top = CreateWindowExW(0, u"Drawing", u"", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExW(0, u"DrawingChild", u"", WS_CHILD | WS_VISIBLE, 50, 24, 10, 10, top, nullptr, nullptr,
                               nullptr);
  ASSERT_NE(child, nullptr);
  pump();
  win32::Image shown = win32::window_pixels(top);
  ASSERT_EQ(shown.width, 64);
  ASSERT_EQ(shown.height, 48);
  std::vector<uint32_t> expected = expected_frame();
  int differing = 0;
  for (size_t i = 0; i < expected.size(); ++i) differing += (shown.pixels[i] & 0xFFFFFF) != expected[i];
  EXPECT_EQ(differing, 0);
  win32::Image child_shown = win32::window_pixels(child);
  EXPECT_EQ(child_shown.at(0, 0), kChild);
  EXPECT_EQ(child_shown.at(9, 9), kChild);

  // A partial repaint draws only inside the update region.
  {
    HDC hdc = GetDC(top);
    RECT all{0, 0, 64, 48};
    FillRect(hdc, &all, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(top, hdc);
  }
  RECT part{4, 6, 8, 8};
  InvalidateRect(top, &part, FALSE);
  pump();
  shown = win32::window_pixels(top);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      bool inside = x >= 4 && x < 8 && y >= 6 && y < 8;
      uint32_t want = inside ? expected[static_cast<size_t>(y) * 64 + x] : 0;
      ASSERT_EQ(shown.at(x, y) & 0xFFFFFF, want) << x << "," << y;
    }

  DestroyWindow(top);
  EXPECT_EQ(win32test::gdi_object_count(), 0u);
  EXPECT_EQ(win32test::device_context_count(), 0u);
  EXPECT_EQ(win32test::window_count(), 0u);
}

// A memory context on a new DIB section of w x h (bottom-up when asked),
// each pixel set by fill(x, y).
struct Canvas {
  Canvas(int w, int h, bool bottom_up, uint32_t (*fill)(int, int)) : width(w), height(h), up(bottom_up) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = bottom_up ? h : -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc = CreateCompatibleDC(nullptr);
    void* made = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &made, nullptr, 0);
    bits = static_cast<uint32_t*>(made);
    old = SelectObject(dc, bitmap);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) at(x, y) = fill(x, y);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  uint32_t& at(int x, int y) { return bits[static_cast<size_t>(up ? height - 1 - y : y) * width + x]; }

  int width, height;
  bool up;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
};

// BitBlt copies only the source pixels that exist onto destination pixels
// that exist, whatever part of either rectangle lies outside; a copy within
// one bitmap reads everything before it writes.
TEST(Gdi, BitBltClipsTheSourceAndTheDestination) {
  struct Case {
    int x, y, cx, cy, x1, y1;
  };
  const Case cases[] = {{0, 0, 6, 4, 0, 0}, {-2, 3, 7, 5, 1, -1}, {5, -3, 9, 9, -4, 2}, {2, 1, 3, 2, 3, 2},
                        {-9, 0, 4, 4, 0, 0}, {0, 0, 20, 20, -7, -7}, {7, 5, 3, 3, 5, 3}, {0, 0, 8, 6, -3, -2},
                        {1, 0, 4, 6, 4, 1}};
  auto source_pixel = [](int x, int y) { return static_cast<uint32_t>(0x10000 * (x + 1) + 0x100 * (y + 1) + 0x77); };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.cx << "x" << c.cy << " from " << c.x1 << ","
                                    << c.y1);
    Canvas source(6, 4, true, source_pixel);
    Canvas target(8, 6, false, [](int, int) { return 0xABCDEFu; });
    EXPECT_TRUE(BitBlt(target.dc, c.x, c.y, c.cx, c.cy, source.dc, c.x1, c.y1, SRCCOPY));
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        const int col = x - c.x, row = y - c.y, sx = c.x1 + col, sy = c.y1 + row;
        const bool copied = col >= 0 && col < c.cx && row >= 0 && row < c.cy && sx >= 0 && sx < 6 && sy >= 0 && sy < 4;
        ASSERT_EQ(target.at(x, y), copied ? source_pixel(sx, sy) : 0xABCDEFu) << x << "," << y;
      }
  }
  // Within one bitmap, overlapping.
  Canvas one(6, 4, true, source_pixel);
  EXPECT_TRUE(BitBlt(one.dc, 1, 1, 5, 3, one.dc, 0, 0, SRCCOPY));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool moved = x >= 1 && y >= 1;
      ASSERT_EQ(one.at(x, y), moved ? source_pixel(x - 1, y - 1) : source_pixel(x, y)) << x << "," << y;
    }
}

TEST(Gdi, ObjectsAreValidatedAndSelectedBitmapsStay) {
  HDC memory = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biHeight = 4;  // bottom-up: row 0 of the bits is the bottom row
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  SelectObject(memory, bitmap);
  SetPixel(memory, 1, 0, RGB(1, 2, 3));
  EXPECT_EQ(static_cast<uint32_t*>(bits)[3 * 4 + 1], 0x010203u);
  EXPECT_EQ(GetPixel(memory, 1, 0), RGB(1, 2, 3));
  EXPECT_FALSE(DeleteObject(bitmap));  // still selected
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, bitmap), nullptr);  // one context at a time
  DeleteDC(memory);
  EXPECT_TRUE(DeleteObject(bitmap));
  DeleteDC(other);
  info.bmiHeader.biBitCount = 24;
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(0x1234), GetStockObject(WHITE_BRUSH)), nullptr);
  EXPECT_EQ(win32test::gdi_object_count(), 0u);
  EXPECT_EQ(win32test::device_context_count(), 0u);
}

}  // namespace
