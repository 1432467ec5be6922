/*
 * Keeps one window's Direct3D engine and context and draws frames from a list of dirty rectangles.
 * create builds both objects. release hands the engine to the caches before deleting it. resize
 * and invalidate grow the dirty list, and render drains it: for each rectangle, the context is
 * clipped to it and the whole view draws. The engine's reset count is compared at each frame and
 * marks the whole view dirty after a device reset.
 */
#include "nuv/ulix/directx/ViewImplDirectX.h"

#include <windows.h>

#include "nuv/dravo/CachePool.h"
#include "nuv/ulix/ImageManager.h"
#include "nuv/ulix/View.h"
#include "nuv/ulix/directx/DirectXContext.h"
#include "nuv/ulix/directx/DirectXEngine.h"
#include "nuv/ulix/freetype/FontManager.h"
#include "nuv/ulix/win32/ViewImpl.h"

namespace nuv::ulix {

ViewImplDirectX::ViewImplDirectX(ViewImpl& owner) : _owner(&owner) {}

ViewImplDirectX::~ViewImplDirectX() = default;

void ViewImplDirectX::create() {
  DirectXEngine* engine = new DirectXEngine(_owner->get_hwnd());
  try {
    // If the context throws, the engine is deleted and _engine stays null, so render and release
    // then do nothing.
    _context = new DirectXContext(engine);
  } catch (...) {
    delete engine;
    throw;
  }
  _engine = engine;
}

void ViewImplDirectX::release() {
  if (!_engine) return;
  // The caches let go of the engine while it still exists, before it is deleted.
  dravo::CachePool::use_instance().release_engine(_engine);
  FontManager::use_instance().release_engine(_engine);
  ImageManager::use_instance().release_engine(_engine);
  delete _context;
  _context = nullptr;
  delete _engine;
  _engine = nullptr;
}

void ViewImplDirectX::resize(const wexa::Size& size) {
  if (size == _size) return;
  _size = size;
  if (_engine) _engine->resize(static_cast<int>(size.w), static_cast<int>(size.h));
  if (_context) _context->set_size(size);
  // A new size makes the whole drawable the only dirty rectangle.
  _dirty.assign(1, wexa::Rect(wexa::Point(0, 0), size));
}

void ViewImplDirectX::invalidate(const wexa::Rect& rect) {
  if (rect.is_empty()) return;
  const wexa::Rect area = rect & wexa::Rect(wexa::Point(0, 0), _size);
  if (area.is_empty()) return;
  for (wexa::Rect& listed : _dirty) {
    // Merging into the first overlapping rectangle can make it overlap later ones; those stay
    // separate entries.
    if (!(listed & area).is_empty()) {
      listed |= area;
      return;
    }
  }
  _dirty.push_back(area);
}

void ViewImplDirectX::render() {
  if (!_context) return;
  if (_engine->get_reset_count() != _resets_seen) {
    _resets_seen = _engine->get_reset_count();
    const wexa::Rect whole(wexa::Point(0, 0), _size);
    if (!whole.is_empty()) _dirty.assign(1, whole);
  }
  if (_dirty.empty()) {
    // With nothing to draw, the thread sleeps a millisecond instead of spinning.
    Sleep(1);
    return;
  }
  if (_engine->begin()) {
    if (_flash) {
      for (const wexa::Rect& r : _dirty) _engine->flash_rect(r);
      _engine->flush();
    }
    View& view = _owner->get_view();
    for (const wexa::Rect& r : _dirty) {
      _context->init_clip(r);
      view.draw(*_context);
    }
    // The frame's rectangles move to _drawn, so a failed present can queue them again.
    _drawn.swap(_dirty);
    _dirty.clear();
  } else {
    // A lost device: the rectangles wait for the frame after the reset.
    Sleep(100);
  }
  // end and present run even when begin failed, since presenting is what lets the device come
  // back.
  _engine->end();
  if (!_engine->present()) {
    // The picture went with the device: drawn again with what came since.
    for (const wexa::Rect& r : _drawn) invalidate(r);
  }
  _drawn.clear();
}

bool ViewImplDirectX::toggle_flash() {
  _flash = !_flash;
  return _flash;
}

}  // namespace nuv::ulix
