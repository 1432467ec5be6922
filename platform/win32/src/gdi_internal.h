// GDI's objects and device contexts, shared by the drawing sources (gdi.cpp),
// painting (user_paint.cpp), the EDIT control and the menus.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "user_frame.h"

namespace win32::gdi {

// Pixels to draw on: a frame buffer or a bitmap's bits. `stride_px` may be
// negative (bottom-up bitmaps).
struct Surface {
  uint32_t* base = nullptr;  // row 0
  int width = 0;
  int height = 0;
  ptrdiff_t stride_px = 0;
  uint32_t* row(int y) const { return base + y * stride_px; }
};

// A set of non-overlapping rectangles.
struct Region {
  std::vector<RECT> rects;
  static Region of(const RECT& r);
  bool empty() const { return rects.empty(); }
  void intersect(const RECT& r);
  void subtract(const RECT& r);
  void offset(int dx, int dy);
};

bool rect_empty(const RECT& r);
RECT rect_intersection(const RECT& a, const RECT& b);
RECT rect_union(const RECT& a, const RECT& b);

inline uint32_t pixel_of(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
inline COLORREF colorref_of(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

enum class Kind { kBrush, kPen, kBitmap, kFont };

struct Object {
  Kind kind;
  bool stock = false;
  // Brush and pen.
  COLORREF color = 0;
  bool null = false;  // null brush, null pen
  // Bitmap.
  int width = 0;
  int height = 0;
  bool top_down = true;
  std::vector<uint32_t> bits;
  // Monochrome bitmaps (CreateBitmap with one bit per pixel): rows of
  // `mono_row_bytes`, padded to 16 bits; `bits` stays empty.
  int bits_per_pixel = 32;
  int mono_row_bytes = 0;
  std::vector<BYTE> mono;
  // Font: the character height in pixels.
  int font_height = 0;
  HDC selected_in = nullptr;  // bitmaps: the memory context holding it
};

std::shared_ptr<Object> find_object(HGDIOBJ handle);

// A device context's drawing state, resolved for one operation: the surface,
// where logical (0, 0) lies on it, and the clip in surface coordinates. Holds
// the frame's lock for window contexts.
class Target {
 public:
  explicit Target(HDC hdc);
  explicit operator bool() const { return _ok; }
  const Surface& surface() const { return _surface; }
  POINT origin() const { return _origin; }
  const Region& clip() const { return _clip; }
  // What the context has selected.
  std::shared_ptr<Object> brush() const { return _brush; }
  std::shared_ptr<Object> pen() const { return _pen; }
  int font_height() const { return _font_height; }
  COLORREF text_color() const { return _text_color; }
  COLORREF back_color() const { return _back_color; }
  bool opaque_text() const { return _opaque; }
  // Fills a logical rectangle with a pixel value, inside the clip; records damage.
  void fill(const RECT& logical, uint32_t pixel);
  void set(int x, int y, uint32_t pixel);  // logical coordinates
  // Writes a block of width x height pixels (rows stride apart) at a logical
  // position, inside the clip; records damage. As set for each pixel, but
  // one row at a time.
  void put(int x, int y, const uint32_t* pixels, ptrdiff_t stride, int width, int height);
  // Records pixels drawn directly on the surface (logical coordinates).
  void note_damage(const RECT& logical);
  bool get(int x, int y, uint32_t* pixel) const;
  ~Target();

 private:
  bool _ok = false;
  HDC _dc_handle = nullptr;
  HWND _window = nullptr;  // window contexts
  Surface _surface;
  POINT _origin{};
  Region _clip;
  RECT _damage{};
  std::shared_ptr<user::FrameBuffer> _frame;
  std::shared_ptr<Object> _bitmap;
  std::shared_ptr<Object> _brush;
  std::shared_ptr<Object> _pen;
  int _font_height = 0;
  COLORREF _text_color = 0;
  COLORREF _back_color = 0xFFFFFF;
  bool _opaque = true;
  std::unique_lock<std::mutex> _lock;
};

// A window context limited to `paint` (client coordinates); used by BeginPaint.
HDC make_window_dc(HWND hwnd, const RECT* paint);
// Releases a window context; answers its window (null when it is none).
HWND release_window_dc(HDC hdc);

// The stand-in's own text face: fixed cells, scaled to the height; drawn
// without smoothing, so the same text gives the same pixels everywhere.
int text_width(std::u16string_view text, int height);
int text_cell_height(int height);
// Draws text with its cell top-left at (x, y) (surface coordinates), inside `clip`.
void draw_text(const Surface& surface, const Region& clip, int x, int y, std::u16string_view text, int height,
               uint32_t pixel);
// Index of the character boundary nearest to x (pixels from the text start).
size_t text_hit(std::u16string_view text, int height, int x);

// Counts for the tests' leak checks.
size_t object_count();
size_t dc_count();

}  // namespace win32::gdi
