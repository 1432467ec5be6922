// GDI objects, device contexts and drawing onto frame buffers and bitmaps.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "gdi_internal.h"
#include "stand_in.h"

namespace win32::gdi {

// Treats inverted rectangles as empty, as well as zero-width or zero-height ones, so {5,0,2,4} is
// empty.
bool rect_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// When a and b do not overlap, the result is the all-zero rectangle rather than an inverted one:
// {0,0,4,4} and {6,0,9,4} give {0,0,0,0}.
RECT rect_intersection(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (rect_empty(r)) return RECT{0, 0, 0, 0};
  return r;
}

// Returns the bounding box of both. An empty side is ignored, so a damage rectangle that starts as
// {0,0,0,0} grows from the first real rectangle added to it.
RECT rect_union(const RECT& a, const RECT& b) {
  if (rect_empty(a)) return b;
  if (rect_empty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// Under the operations here a region stays a list of rectangles that do not overlap. An empty
// rectangle gives a region with no parts at all.
Region Region::of(const RECT& r) {
  Region region;
  if (!rect_empty(r)) region.rects.push_back(r);
  return region;
}

// Clips every part to r and drops the parts left empty. Parts only shrink, so they still do not
// overlap.
void Region::intersect(const RECT& r) {
  std::vector<RECT> kept;
  for (const RECT& part : rects) {
    RECT cut = rect_intersection(part, r);
    if (!rect_empty(cut)) kept.push_back(cut);
  }
  rects.swap(kept);
}

// Replaces each part that meets r by the pieces of it outside r. For part {0,0,10,10} and r
// {2,3,5,6} this gives full-width bands {0,0,10,3} and {0,6,10,10}, then side pieces {0,3,2,6} and
// {5,3,10,6} that span only the cut's rows, so no two pieces overlap.
void Region::subtract(const RECT& r) {
  std::vector<RECT> kept;
  for (const RECT& part : rects) {
    RECT cut = rect_intersection(part, r);
    if (rect_empty(cut)) {
      kept.push_back(part);
      continue;
    }
    // Up to four pieces around the cut: above, below, left, right.
    if (part.top < cut.top) kept.push_back(RECT{part.left, part.top, part.right, cut.top});
    if (cut.bottom < part.bottom) kept.push_back(RECT{part.left, cut.bottom, part.right, part.bottom});
    if (part.left < cut.left) kept.push_back(RECT{part.left, cut.top, cut.left, cut.bottom});
    if (cut.right < part.right) kept.push_back(RECT{cut.right, cut.top, part.right, cut.bottom});
  }
  rects.swap(kept);
}

// Moves every part by the same amount, turning client coordinates into frame coordinates.
void Region::offset(int dx, int dy) {
  for (RECT& r : rects) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
}

namespace {

// Holds the state behind one HDC. A window context draws into its top window's frame buffer and a
// memory context into its selected bitmap. Each Target made from the context reads its brush, pen,
// font and colours.
struct Dc {
  HWND window = nullptr;      // window contexts
  // Set only for contexts made with a paint rectangle; drawing is then further limited to
  // paint_clip.
  bool has_paint_clip = false;
  RECT paint_clip{};          // client coordinates
  std::shared_ptr<Object> bitmap;  // memory contexts
  std::shared_ptr<Object> brush;
  std::shared_ptr<Object> pen;
  std::shared_ptr<Object> font;
  COLORREF text_color = 0;
  COLORREF back_color = 0xFFFFFF;
  int back_mode = OPAQUE;
  // Tells whether damage holds anything. Target's destructor unions into damage, and ReleaseDC or
  // DeleteDC presents it.
  bool damaged = false;
  RECT damage{};  // top-window pixels drawn since the context was made
};

// Holds every handle table, guarded by one non-recursive mutex. Helpers ending in _locked expect
// the caller to hold it, and functions that lock it themselves must not be called while it is
// held.
struct Tables {
  std::mutex mutex;
  std::map<HDC, std::shared_ptr<Dc>> dcs;
  std::map<HGDIOBJ, std::shared_ptr<Object>> objects;
  // Maps a stock index to its lazily made handle; sys_brushes does the same for system colour
  // indexes.
  std::map<int, HGDIOBJ> stock;
  std::map<int, HGDIOBJ> sys_brushes;
  // Handle counters only grow, by 4 each time, so a handle value is never handed out twice.
  uintptr_t next_dc = 0x40000;
  uintptr_t next_object = 0x80000;
  // Number of stock entries, which object_count subtracts.
  size_t stock_count = 0;
};

Tables& tables() {
  static Tables* t = new Tables;  // lives until exit
  return *t;
}

// The caller holds t.mutex. The table keeps the object alive until DeleteObject erases it.
HGDIOBJ add_object_locked(Tables& t, std::shared_ptr<Object> object) {
  HGDIOBJ handle = reinterpret_cast<HGDIOBJ>(t.next_object);
  t.next_object += 4;
  t.objects.emplace(handle, std::move(object));
  return handle;
}

HGDIOBJ add_object(std::shared_ptr<Object> object) {
  auto& t = tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  return add_object_locked(t, std::move(object));
}

std::shared_ptr<Object> make_object(Kind kind) {
  auto object = std::make_shared<Object>();
  object->kind = kind;
  return object;
}

// Returns the shared handle for a stock index and creates it on the first request. Unknown indexes
// return null and are not cached. Index -1 is used only inside this file.
HGDIOBJ stock_object(int index) {
  auto& t = tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.stock.find(index);
  if (it != t.stock.end()) return it->second;
  std::shared_ptr<Object> object;
  auto brush = [&](COLORREF c, bool null) {
    object = make_object(Kind::kBrush);
    object->color = c;
    object->null = null;
  };
  auto pen = [&](COLORREF c, bool null) {
    object = make_object(Kind::kPen);
    object->color = c;
    object->null = null;
  };
  switch (index) {
    case WHITE_BRUSH: brush(RGB(255, 255, 255), false); break;
    case LTGRAY_BRUSH: brush(RGB(192, 192, 192), false); break;
    case GRAY_BRUSH: brush(RGB(128, 128, 128), false); break;
    case DKGRAY_BRUSH: brush(RGB(64, 64, 64), false); break;
    case BLACK_BRUSH: brush(RGB(0, 0, 0), false); break;
    case NULL_BRUSH: brush(0, true); break;
    case WHITE_PEN: pen(RGB(255, 255, 255), false); break;
    case BLACK_PEN: pen(RGB(0, 0, 0), false); break;
    case NULL_PEN: pen(0, true); break;
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT:
      object = make_object(Kind::kFont);
      object->font_height = index == SYSTEM_FONT ? 16 : 13;
      break;
    case -1:  // the one-pixel bitmap of a fresh memory context
      object = make_object(Kind::kBitmap);
      object->width = 1;
      object->height = 1;
      object->bits.assign(1, 0);
      break;
    default: return nullptr;
  }
  // Marked stock so that DeleteObject reports success without removing it and SelectObject never
  // ties the bitmap to one context.
  object->stock = true;
  HGDIOBJ handle = add_object_locked(t, object);
  t.stock.emplace(index, handle);
  ++t.stock_count;
  return handle;
}

// The lookup copies the shared_ptr out, so the context stays alive for the caller even if DeleteDC
// removes it meanwhile.
std::shared_ptr<Dc> find_dc(HDC hdc) {
  auto& t = tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.dcs.find(hdc);
  if (it == t.dcs.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second;
}

HDC add_dc(std::shared_ptr<Dc> dc) {
  // The stock lookups lock the tables mutex themselves, so they must run before the lock below;
  // std::mutex is not recursive.
  dc->brush = find_object(stock_object(WHITE_BRUSH));
  dc->pen = find_object(stock_object(BLACK_PEN));
  dc->font = find_object(stock_object(SYSTEM_FONT));
  auto& t = tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  HDC handle = reinterpret_cast<HDC>(t.next_dc);
  t.next_dc += 4;
  t.dcs.emplace(handle, std::move(dc));
  return handle;
}

// Unlike find_dc, sets no error for an unknown handle.
std::shared_ptr<Dc> remove_dc(HDC hdc) {
  auto& t = tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.dcs.find(hdc);
  if (it == t.dcs.end()) return nullptr;
  auto dc = it->second;
  t.dcs.erase(it);
  return dc;
}

// Fixed palette; any index not listed reads as black.
COLORREF sys_color(int index) {
  switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    case COLOR_GRAYTEXT: return RGB(109, 109, 109);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    default: return RGB(0, 0, 0);
  }
}

// The brush of a handle, a class-style system colour index (+1) included.
std::shared_ptr<Object> brush_of(HBRUSH brush) {
  uintptr_t value = reinterpret_cast<uintptr_t>(brush);
  // Goes through GetSysColorBrush, so every such value shares one cached brush per index; value 6
  // asks for index 5.
  if (value >= 1 && value <= 31) return find_object(GetSysColorBrush(static_cast<int>(value - 1)));
  auto object = find_object(brush);
  // A handle naming a pen, font or bitmap is rejected like an unknown one.
  return object && object->kind == Kind::kBrush ? object : nullptr;
}

}  // namespace

std::shared_ptr<Object> find_object(HGDIOBJ handle) {
  auto& t = tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.objects.find(handle);
  return it == t.objects.end() ? nullptr : it->second;
}

// Counts only the objects callers created; stock objects and system colour brushes are left out.
size_t object_count() {
  auto& t = tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.objects.size() - t.stock_count - t.sys_brushes.size();
}

size_t dc_count() {
  auto& t = tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.dcs.size();
}

// Prepares one drawing call. It copies the context's drawing state, then works out the surface and
// a clip region in surface coordinates. Any early return leaves _ok false.
Target::Target(HDC hdc) {
  auto dc = find_dc(hdc);
  if (!dc) return;
  _brush = dc->brush;
  _pen = dc->pen;
  _font_height = dc->font ? dc->font->font_height : 16;
  _text_color = dc->text_color;
  _back_color = dc->back_color;
  _opaque = dc->back_mode != TRANSPARENT;
  if (dc->window) {
    // Window contexts draw straight into the top-level window's frame buffer; without a top window
    // or a frame buffer there is nothing to draw on.
    HWND top = user::top_window_of(dc->window);
    if (!top) return;
    _frame = user::frame_buffer_of(top);
    if (!_frame) return;
    RECT visible = user::visible_client_rect(dc->window);
    // Both rectangles are still in client coordinates at this point, before the offset below.
    if (dc->has_paint_clip) visible = rect_intersection(visible, dc->paint_clip);
    _clip = Region::of(visible);
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(dc->window, GWL_STYLE));
    // Visible children are cut out of the clip. GetWindowRect gives screen coordinates, so the
    // client origin in screen coordinates is subtracted. A child at screen x 110 under a client
    // origin of x 100 is cut at client x 10.
    if (style & WS_CLIPCHILDREN) {
      for (HWND child : user::children_of(dc->window)) {
        if (!(GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE)) continue;
        RECT r;
        GetWindowRect(child, &r);
        POINT o{0, 0};
        ClientToScreen(dc->window, &o);
        _clip.subtract(RECT{r.left - o.x, r.top - o.y, r.right - o.x, r.bottom - o.y});
      }
    }
    // Shifts the clip from client to frame coordinates. fill and put apply the same origin to
    // their logical rectangles.
    _origin = user::offset_in_top(dc->window);
    _clip.offset(_origin.x, _origin.y);
    _window = dc->window;
    // The frame stays locked for the Target's whole life, so its reads and writes do not
    // interleave with other users of the frame.
    _lock = std::unique_lock<std::mutex>(_frame->mutex());
    _surface = Surface{_frame->pixels(), _frame->width(), _frame->height(), _frame->width()};
    // Bounds the clip to the surface so that every write made through it stays inside the pixel
    // buffer.
    _clip.intersect(RECT{0, 0, _surface.width, _surface.height});
  } else {
    _bitmap = dc->bitmap;
    if (!_bitmap) return;
    Object& b = *_bitmap;
    // Bottom-up bitmaps store the top row last. The surface starts at the last stored row with a
    // negative stride, so surface row 0 is the picture's top; width 4 and height 3 start at
    // element 8 with stride -4.
    if (b.top_down) _surface = Surface{b.bits.data(), b.width, b.height, b.width};
    else _surface = Surface{b.bits.data() + static_cast<size_t>(b.height - 1) * b.width, b.width, b.height, -b.width};
    _clip = Region::of(RECT{0, 0, b.width, b.height});
  }
  _ok = true;
  _dc_handle = hdc;  // damage is written back to the context at the end
}

// Memory targets, and targets that drew nothing, leave the context untouched.
Target::~Target() {
  if (!_ok || !_window || rect_empty(_damage)) return;
  // Drops the frame lock before find_dc takes the tables mutex, so the two are not held together
  // here.
  _lock = std::unique_lock<std::mutex>();
  if (auto dc = find_dc(_dc_handle)) {
    // Damage accumulates across every Target made from the same context until a release presents
    // it.
    dc->damage = dc->damaged ? rect_union(dc->damage, _damage) : _damage;
    dc->damaged = true;
  }
}

// Shifts the logical (client) rectangle into frame coordinates. It then fills the overlap with
// each clip part row by row and adds that overlap to the damage bounding box.
void Target::fill(const RECT& logical, uint32_t pixel) {
  RECT r{logical.left + _origin.x, logical.top + _origin.y, logical.right + _origin.x, logical.bottom + _origin.y};
  for (const RECT& part : _clip.rects) {
    RECT cut = rect_intersection(part, r);
    if (rect_empty(cut)) continue;
    for (int y = cut.top; y < cut.bottom; ++y) std::fill(_surface.row(y) + cut.left, _surface.row(y) + cut.right, pixel);
    _damage = rect_union(_damage, cut);
  }
}

void Target::set(int x, int y, uint32_t pixel) { fill(RECT{x, y, x + 1, y + 1}, pixel); }

// pixels points at the top-left of a width x height block, and stride counts elements.
void Target::put(int x, int y, const uint32_t* pixels, ptrdiff_t stride, int width, int height) {
  RECT r{x + _origin.x, y + _origin.y, x + width + _origin.x, y + height + _origin.y};
  for (const RECT& part : _clip.rects) {
    RECT cut = rect_intersection(part, r);
    if (rect_empty(cut)) continue;
    for (int row = cut.top; row < cut.bottom; ++row) {
      // Offsets into the source by how far the cut starts inside r. For r {10,10,20,20} cut to
      // {12,15,20,20}, the first row copied starts at pixels + 5*stride + 2.
      const uint32_t* from = pixels + (row - r.top) * stride + (cut.left - r.left);
      std::copy(from, from + (cut.right - cut.left), _surface.row(row) + cut.left);
    }
    _damage = rect_union(_damage, cut);
  }
}

// Used after drawing done straight on the surface, such as draw_text, which records no damage
// itself; only the parts inside the clip count.
void Target::note_damage(const RECT& logical) {
  RECT r{logical.left + _origin.x, logical.top + _origin.y, logical.right + _origin.x, logical.bottom + _origin.y};
  for (const RECT& part : _clip.rects) _damage = rect_union(_damage, rect_intersection(part, r));
}

// Checks the surface bounds only, not the clip, so pixels under clipped-out children can still be
// read.
bool Target::get(int x, int y, uint32_t* pixel) const {
  x += _origin.x;
  y += _origin.y;
  if (x < 0 || y < 0 || x >= _surface.width || y >= _surface.height) return false;
  *pixel = _surface.row(y)[x];
  return true;
}

// When paint is given it is in client coordinates, and it narrows every later drawing call on the
// context.
HDC make_window_dc(HWND hwnd, const RECT* paint) {
  if (!user::find_window(hwnd)) return nullptr;
  auto dc = std::make_shared<Dc>();
  dc->window = hwnd;
  if (paint) {
    dc->has_paint_clip = true;
    dc->paint_clip = *paint;
  }
  return add_dc(std::move(dc));
}

// Returns null for unknown handles and for memory contexts. The context is removed first, and
// damage is presented only if something was drawn and the window still exists.
HWND release_window_dc(HDC hdc) {
  auto dc = find_dc(hdc);
  if (!dc || !dc->window) return nullptr;
  remove_dc(hdc);
  if (dc->damaged && IsWindow(dc->window)) user::mark_presented(dc->window, &dc->damage);
  return dc->window;
}

}  // namespace win32::gdi

using namespace win32;
using namespace win32::gdi;

namespace {

// Copies a block of the source context's pixels (clipped to its surface):
// the pixels inside the surface form one rectangle, `valid`, in block
// coordinates.
struct Block {
  int width = 0;
  int height = 0;
  RECT valid{};
  std::vector<uint32_t> pixels;
};

// Copies a cx x cy block at (x,y) of the source context, and pixels outside the surface stay 0.
// block.width stays 0 when the context is unusable. The source Target is destroyed on return,
// which releases its frame lock before BitBlt locks the destination.
Block read_block(HDC src, int x, int y, int cx, int cy) {
  Block block;
  Target target(src);
  if (!target) return block;
  block.width = cx;
  block.height = cy;
  block.pixels.assign(static_cast<size_t>(cx) * cy, 0);
  const Surface& surface = target.surface();
  // Uses 64 bits so that adding the origin, and subtracting from the surface size, cannot overflow
  // int.
  const int64_t sx = int64_t(x) + target.origin().x, sy = int64_t(y) + target.origin().y;
  // With sx = -2, cx = 5 and a surface 10 wide, left = clamp(2,0,5) = 2 and right = clamp(12,0,5)
  // = 5, so block columns 2..4 come from surface columns 0..2.
  block.valid = RECT{LONG(std::clamp<int64_t>(-sx, 0, cx)), LONG(std::clamp<int64_t>(-sy, 0, cy)),
                     LONG(std::clamp<int64_t>(surface.width - sx, 0, cx)),
                     LONG(std::clamp<int64_t>(surface.height - sy, 0, cy))};
  if (rect_empty(block.valid)) return block;
  for (int row = block.valid.top; row < block.valid.bottom; ++row) {
    // Block row r is surface row sy + r, and block column c is surface column sx + c.
    const uint32_t* from = surface.row(int(sy + row)) + (sx + block.valid.left);
    std::copy(from, from + (block.valid.right - block.valid.left),
              block.pixels.begin() + static_cast<ptrdiff_t>(row) * cx + block.valid.left);
  }
  return block;
}

}  // namespace

extern "C" {

HDC WINAPI GetDC(HWND hwnd) {
  // A null window yields a memory context holding the one-pixel bitmap.
  if (!hwnd) return CreateCompatibleDC(nullptr);  // the screen: nothing to draw on here
  return make_window_dc(hwnd, nullptr);
}

int WINAPI ReleaseDC(HWND hwnd, HDC hdc) {
  auto dc = find_dc(hdc);
  if (!dc) return 0;
  // A memory context is deleted only when no window is passed; a window context is released
  // whatever hwnd names.
  if (!dc->window) return hwnd ? 0 : DeleteDC(hdc);
  return release_window_dc(hdc) ? 1 : 0;
}

HWND WINAPI WindowFromDC(HDC hdc) {
  auto dc = find_dc(hdc);
  return dc ? dc->window : nullptr;
}

HDC WINAPI CreateCompatibleDC(HDC hdc) {
  // The given context is only checked for validity. Every new memory context starts with the
  // shared stock one-pixel bitmap.
  if (hdc && !find_dc(hdc)) return nullptr;
  auto dc = std::make_shared<Dc>();
  dc->bitmap = find_object(stock_object(-1));
  return add_dc(std::move(dc));
}

BOOL WINAPI DeleteDC(HDC hdc) {
  auto dc = remove_dc(hdc);
  if (!dc) return FALSE;
  // Frees the bitmap so it can be selected elsewhere or deleted.
  if (dc->bitmap) dc->bitmap->selected_in = nullptr;
  // Deleting a window context presents its damage just as ReleaseDC does.
  if (dc->window && dc->damaged && IsWindow(dc->window)) user::mark_presented(dc->window, &dc->damage);
  return TRUE;
}

// Puts the object into the matching slot and returns the handle that was there, found by a linear
// reverse lookup in the object table. find_dc and find_object have already released the mutex
// taken below.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ handle) {
  auto dc = find_dc(hdc);
  auto object = find_object(handle);
  if (!dc || !object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto& t = tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto handle_of = [&](const std::shared_ptr<Object>& o) -> HGDIOBJ {
    for (auto& [h, obj] : t.objects)
      if (obj == o) return h;
    return nullptr;
  };
  std::shared_ptr<Object>* slot = nullptr;
  switch (object->kind) {
    case Kind::kBrush: slot = &dc->brush; break;
    case Kind::kPen: slot = &dc->pen; break;
    case Kind::kFont: slot = &dc->font; break;
    case Kind::kBitmap:
      // A bitmap goes into one memory context at a time; monochrome masks
      // are not drawn on here.
      if (dc->window || (object->selected_in && object->selected_in != hdc) || object->bits_per_pixel != 32)
        return nullptr;
      slot = &dc->bitmap;
      break;
  }
  HGDIOBJ previous = handle_of(*slot);
  if (object->kind == Kind::kBitmap) {
    if (*slot) (*slot)->selected_in = nullptr;
    // A stock bitmap is never tied to a context, so the one-pixel bitmap can sit in many memory
    // contexts at once.
    object->selected_in = object->stock ? nullptr : hdc;
  }
  *slot = object;
  return previous;
}

// Stock objects report success and stay in the table. An object still used by any context is
// refused. Targets already holding the shared_ptr keep their copy alive after it is erased.
BOOL WINAPI DeleteObject(HGDIOBJ handle) {
  auto& t = tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.objects.find(handle);
  if (it == t.objects.end()) return FALSE;
  if (it->second->stock) return TRUE;
  // Still selected into a context: Windows refuses.
  if (it->second->selected_in) return FALSE;
  for (auto& [h, dc] : t.dcs)
    if (dc->brush == it->second || dc->pen == it->second || dc->font == it->second) return FALSE;
  t.objects.erase(it);
  return TRUE;
}

HGDIOBJ WINAPI GetStockObject(int index) { return stock_object(index); }

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
  auto dc = find_dc(hdc);
  if (!dc) return nullptr;
  // An unknown type selects nothing, and the search below then finds no handle.
  std::shared_ptr<Object> o = type == OBJ_PEN ? dc->pen : type == OBJ_BRUSH ? dc->brush
                              : type == OBJ_FONT ? dc->font : type == OBJ_BITMAP ? dc->bitmap : nullptr;
  auto& t = tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (auto& [h, obj] : t.objects)
    if (obj == o) return h;
  return nullptr;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  auto object = make_object(Kind::kBrush);
  // Drops the top byte of the COLORREF.
  object->color = color & 0xFFFFFF;
  return reinterpret_cast<HBRUSH>(add_object(object));
}

// Keeps only the colour and whether the style is PS_NULL; the width is ignored, and Rectangle
// draws every outline one pixel wide.
HPEN WINAPI CreatePen(int style, int, COLORREF color) {
  auto object = make_object(Kind::kPen);
  object->color = color & 0xFFFFFF;
  object->null = style == PS_NULL;
  return reinterpret_cast<HPEN>(add_object(object));
}

HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, VOID** bits, HANDLE section, DWORD) {
  if (bits) *bits = nullptr;
  // Accepts only uncompressed 32-bit, single-plane sections with RGB usage, a positive width, a
  // nonzero height and no mapping handle.
  if (!info || usage != DIB_RGB_COLORS || section || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) ||
      info->bmiHeader.biBitCount != 32 || info->bmiHeader.biCompression != BI_RGB || info->bmiHeader.biPlanes != 1 ||
      info->bmiHeader.biWidth <= 0 || info->bmiHeader.biHeight == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const int64_t width = info->bmiHeader.biWidth;
  const int64_t height = std::llabs(static_cast<int64_t>(info->bmiHeader.biHeight));
  // Allows at most 2^28 pixels, which is 1 GiB of 32-bit pixels. Both factors are 64-bit, so the
  // product cannot overflow.
  if (width * height > (int64_t{1} << 28)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto object = make_object(Kind::kBitmap);
  object->width = static_cast<int>(width);
  object->height = static_cast<int>(height);
  // A negative height means rows are stored top to bottom; Target and GetBitmapBits read this
  // flag.
  object->top_down = info->bmiHeader.biHeight < 0;
  object->bits.assign(static_cast<size_t>(width * height), 0);
  // The returned pointer stays valid while the object lives, since bits is not resized after this.
  if (bits) *bits = object->bits.data();
  return reinterpret_cast<HBITMAP>(add_object(object));
}

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bit_count, const VOID* bits) {
  // Zero-sized bitmaps are allowed, and only 1 and 32 bits per pixel are kept.
  if (width < 0 || height < 0 || planes != 1 || (bit_count != 1 && bit_count != 32) ||
      static_cast<int64_t>(width) * height > (int64_t{1} << 28)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (win32::injected_failure("CreateBitmap")) return nullptr;
  auto object = make_object(Kind::kBitmap);
  object->width = width;
  object->height = height;
  object->bits_per_pixel = static_cast<int>(bit_count);
  if (bit_count == 1) {
    // Rows of a device-dependent bitmap are padded to 16 bits.
    object->mono_row_bytes = ((width + 15) / 16) * 2;
    object->mono.assign(static_cast<size_t>(object->mono_row_bytes) * height, 0);
    // When bits is given, the whole buffer of mono.size() bytes is copied from it.
    if (bits) std::memcpy(object->mono.data(), bits, object->mono.size());
  } else {
    object->bits.assign(static_cast<size_t>(width) * height, 0);
    // Copies four bytes per pixel.
    if (bits) std::memcpy(object->bits.data(), bits, object->bits.size() * 4);
  }
  return reinterpret_cast<HBITMAP>(add_object(object));
}

// Describes only bitmaps; a null out asks for the size needed.
int WINAPI GetObjectW(HANDLE handle, int size, LPVOID out) {
  auto object = find_object(handle);
  if (!object) return 0;
  if (object->kind != Kind::kBitmap) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!out) return static_cast<int>(sizeof(BITMAP));
  if (size < static_cast<int>(sizeof(BITMAP))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAP info{};
  info.bmWidth = object->width;
  info.bmHeight = object->height;
  info.bmPlanes = 1;
  info.bmBitsPixel = static_cast<WORD>(object->bits_per_pixel);
  info.bmWidthBytes = object->bits_per_pixel == 1 ? object->mono_row_bytes : object->width * 4;
  // Gives no pointer for monochrome or empty bitmaps.
  info.bmBits = object->bits_per_pixel == 1 || object->bits.empty() ? nullptr : object->bits.data();
  std::memcpy(out, &info, sizeof info);
  return static_cast<int>(sizeof(BITMAP));
}

int WINAPI GetObjectA(HANDLE handle, int size, LPVOID out) { return GetObjectW(handle, size, out); }

// Returns the number of bytes copied, or the full size when out is null; a smaller size truncates
// the copy.
LONG WINAPI GetBitmapBits(HBITMAP handle, LONG size, LPVOID out) {
  auto object = find_object(handle);
  if (!object || object->kind != Kind::kBitmap || size < 0) return 0;
  std::vector<BYTE> rows;
  if (object->bits_per_pixel == 1) {
    rows = object->mono;
  } else {
    // Rows top to bottom, whatever order a section keeps them in.
    rows.resize(object->bits.size() * 4);
    const size_t row_bytes = static_cast<size_t>(object->width) * 4;
    for (int y = 0; y < object->height; ++y) {
      // For height 3 stored bottom-up, output row 0 comes from stored row 2.
      const int source_row = object->top_down ? y : object->height - 1 - y;
      std::memcpy(rows.data() + y * row_bytes, object->bits.data() + static_cast<size_t>(source_row) * object->width,
                  row_bytes);
    }
  }
  if (!out) return static_cast<LONG>(rows.size());
  const size_t n = std::min<size_t>(rows.size(), static_cast<size_t>(size));
  std::memcpy(out, rows.data(), n);
  return static_cast<LONG>(n);
}

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* font) {
  if (!font) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = make_object(Kind::kFont);
  // Zero picks 16. The sign is dropped, so lfHeight -12 and 12 both give 12, and heights are
  // capped at 1000.
  object->font_height = font->lfHeight == 0 ? 16 : std::min(std::abs(font->lfHeight), 1000);
  return reinterpret_cast<HFONT>(add_object(object));
}

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* font) {
  if (!font) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The font object keeps only the height, so only the height is carried over.
  LOGFONTW wide{};
  wide.lfHeight = font->lfHeight;
  return CreateFontIndirectW(&wide);
}

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop) {
  // Nothing to copy counts as success.
  if (cx <= 0 || cy <= 0) return TRUE;
  if (rop == BLACKNESS || rop == WHITENESS) {
    Target target(hdc);
    if (!target) return FALSE;
    target.fill(RECT{x, y, x + cx, y + cy}, rop == BLACKNESS ? 0 : 0xFFFFFF);
    return TRUE;
  }
  if (rop != SRCCOPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Read first, then write: source and destination may share a frame.
  Block block = read_block(src, x1, y1, cx, cy);
  // A zero width means the source context was unusable.
  if (block.width == 0) return FALSE;
  Target target(hdc);
  if (!target) return FALSE;
  const RECT& v = block.valid;
  if (!rect_empty(v)) {
    // Copies only the block's valid rectangle, at the same offset inside the destination;
    // valid.left 2 writes from x+2 using block column 2.
    target.put(x + v.left, y + v.top, block.pixels.data() + static_cast<ptrdiff_t>(v.top) * cx + v.left, cx,
               v.right - v.left, v.bottom - v.top);
  }
  return TRUE;
}

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  Target target(hdc);
  if (!target) return FALSE;
  // Normalises reversed corners first.
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  auto pen = target.pen();
  auto brush = target.brush();
  // The figure excludes the right and bottom edges; without a pen the
  // interior reaches where the outline would have started.
  if (!pen || pen->null) {
    if (brush && !brush->null) target.fill(RECT{left, top, right - 1, bottom - 1}, pixel_of(brush->color));
    return TRUE;
  }
  // Rectangle(0,0,4,3) fills the interior {1,1,3,2}, then one-pixel strips cover columns 0..3 and
  // rows 0..2. With no pen the fill is {0,0,3,2}.
  if (brush && !brush->null) target.fill(RECT{left + 1, top + 1, right - 1, bottom - 1}, pixel_of(brush->color));
  uint32_t p = pixel_of(pen->color);
  target.fill(RECT{left, top, right, top + 1}, p);
  target.fill(RECT{left, bottom - 1, right, bottom}, p);
  target.fill(RECT{left, top, left + 1, bottom}, p);
  target.fill(RECT{right - 1, top, right, bottom}, p);
  return TRUE;
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
  Target target(hdc);
  if (!target) return CLR_INVALID;
  target.set(x, y, pixel_of(color));
  // Returns the requested colour without its top byte, not the pixel read back.
  return color & 0xFFFFFF;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  Target target(hdc);
  uint32_t p;
  if (!target || !target.get(x, y, &p)) return CLR_INVALID;
  return colorref_of(p);
}

// Drawing calls write straight to their surfaces, so nothing is pending.
BOOL WINAPI GdiFlush(void) { return TRUE; }

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  auto dc = find_dc(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF previous = dc->text_color;
  dc->text_color = color & 0xFFFFFF;
  return previous;
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  auto dc = find_dc(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF previous = dc->back_color;
  dc->back_color = color & 0xFFFFFF;
  return previous;
}

int WINAPI SetBkMode(HDC hdc, int mode) {
  auto dc = find_dc(hdc);
  // Other modes are rejected with 0, as is an unknown context.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int previous = dc->back_mode;
  dc->back_mode = mode;
  return previous;
}

// A count of 0 with null text succeeds without drawing. An opaque background is filled first over
// the text's whole cell. Glyphs are then drawn straight onto the surface, so damage is noted
// afterwards.
BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
  if (count < 0 || (count > 0 && !text)) return FALSE;
  Target target(hdc);
  if (!target) return FALSE;
  std::u16string_view view(text ? text : u"", static_cast<size_t>(count));
  const int height = target.font_height();
  if (target.opaque_text())
    target.fill(RECT{x, y, x + text_width(view, height), y + text_cell_height(height)}, pixel_of(target.back_color()));
  Region clip = target.clip();
  // draw_text works in frame coordinates, so the origin is added here.
  draw_text(target.surface(), clip, x + target.origin().x, y + target.origin().y, view, height,
            pixel_of(target.text_color()));
  target.note_damage(RECT{x, y, x + text_width(view, height), y + text_cell_height(height)});
  return TRUE;
}

BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR text, int count) {
  if (count < 0 || (count > 0 && !text)) return FALSE;
  // Converts to UTF-16 and hands over to TextOutW.
  std::u16string wide = win32::user::from_ansi(std::string(text ? text : "", static_cast<size_t>(count)).c_str());
  return TextOutW(hdc, x, y, wide.c_str(), static_cast<int>(wide.size()));
}

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size) {
  auto dc = find_dc(hdc);
  if (!dc || !size || count < 0 || (count > 0 && !text)) return FALSE;
  // Measures with the context's font without making a Target. Two characters at height 16 give
  // scale 2, cx 16 and cy 14.
  const int height = dc->font ? dc->font->font_height : 16;
  size->cx = text_width(std::u16string_view(text ? text : u"", static_cast<size_t>(count)), height);
  size->cy = text_cell_height(height);
  return TRUE;
}

BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size) {
  if (count < 0 || (count > 0 && !text)) return FALSE;
  std::u16string wide = win32::user::from_ansi(std::string(text ? text : "", static_cast<size_t>(count)).c_str());
  return GetTextExtentPoint32W(hdc, wide.c_str(), static_cast<int>(wide.size()), size);
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
  if (!find_dc(hdc)) return 0;
  // Returns the same values for every context.
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    case HORZRES: return 1920;
    case VERTRES: return 1080;
    default: return 0;
  }
}

// Multiplies in 64 bits, then divides, rounding half away from zero. A zero denominator, or a
// result outside int, gives -1. MulDiv(7,1,2) = (7+1)/2 = 4 and MulDiv(-7,1,2) = (-7-1)/2 = -4.
int WINAPI MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  int64_t product = static_cast<int64_t>(number) * numerator;
  // Rounded half away from zero.
  int64_t half = std::llabs(static_cast<int64_t>(denominator)) / 2;
  int64_t result = ((product < 0) != (denominator < 0)) ? (product - ((product < 0) ? half : -half)) / denominator
                                                         : (product + ((product < 0) ? -half : half)) / denominator;
  if (result > INT32_MAX || result < INT32_MIN) return -1;
  return static_cast<int>(result);
}

int WINAPI FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  // The rectangle is in logical coordinates. A null brush succeeds without drawing.
  if (!rect) return 0;
  auto object = brush_of(brush);
  if (!object) return 0;
  Target target(hdc);
  if (!target) return 0;
  if (!object->null) target.fill(*rect, pixel_of(object->color));
  return 1;
}

// No mapping modes exist, so points are left as they are and only the context is checked.
BOOL WINAPI DPtoLP(HDC hdc, LPPOINT, int) { return find_dc(hdc) ? TRUE : FALSE; }
BOOL WINAPI LPtoDP(HDC hdc, LPPOINT, int) { return find_dc(hdc) ? TRUE : FALSE; }

DWORD WINAPI GetSysColor(int index) { return sys_color(index); }

// The lock is released while the brush is made, so the second lookup catches another thread that
// added the same index meanwhile, and the new object is then dropped. The brush is marked stock so
// DeleteObject keeps it.
HBRUSH WINAPI GetSysColorBrush(int index) {
  auto& t = tables();
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.sys_brushes.find(index);
    if (it != t.sys_brushes.end()) return reinterpret_cast<HBRUSH>(it->second);
  }
  auto object = make_object(Kind::kBrush);
  object->color = sys_color(index);
  object->stock = true;
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.sys_brushes.find(index);
  if (it != t.sys_brushes.end()) return reinterpret_cast<HBRUSH>(it->second);
  HGDIOBJ handle = add_object_locked(t, object);
  t.sys_brushes.emplace(index, handle);
  return reinterpret_cast<HBRUSH>(handle);
}

}  // extern "C"
