// The texture side of a render cache: a render-target texture of whole
// pixels, its level-0 surface, the dirty area, and the system-memory copy
// that keeps the pixels while the device is lost. Registered with its
// engine's CacheManager for its whole life, so it must go before the engine.
// Render thread only.
#pragma once

#include <d3d9.h>

#include "nuv/ulix/directx/Image.h"
#include "nuv/wexa/Rect.h"
#include "nuv/wexa/Size.h"

namespace nuv::ulix {

class DirectXEngine;
class GraphicContextInterface;

class CacheImpl {
 public:
  CacheImpl(GraphicContextInterface& gc, int repeat_x, int repeat_y, int smooth);
  CacheImpl(const CacheImpl&) = delete;
  CacheImpl& operator=(const CacheImpl&) = delete;
  virtual ~CacheImpl();

  // Sides rounded up to whole pixels; a new size gives a new texture and
  // makes the whole cache dirty.
  void resize(const wexa::Size& size);
  // A texture again, only when there is none.
  void recreate();
  // Device loss and reset: the pixels go to system memory and come back.
  void save();
  void restore();
  // Gives the texture back (the image keeps its record).
  void release_texture();

  bool is_dirty() const { return _size.w > 0 && _size.h > 0 && _dirty; }
  void invalidate();
  void invalidate_rect(const wexa::Rect& r);
  void validate();
  const wexa::Rect& get_dirty_rect() const { return _dirty_rect; }

  const wexa::Size& get_size() const { return _size; }
  const Image& get_image() const { return _image; }
  IDirect3DSurface9* get_target_surface() const { return _target_surface; }
  DirectXEngine* get_engine() const { return _engine; }
  bool has_texture() const { return _image.get_texture() != nullptr; }

 private:
  void drop_texture();

  DirectXEngine* _engine;
  int _repeat_x;
  int _repeat_y;
  int _smooth;
  IDirect3DSurface9* _target_surface = nullptr;
  IDirect3DTexture9* _saved_texture = nullptr;
  wexa::Size _size;
  Image _image;
  bool _dirty = false;
  wexa::Rect _dirty_rect;
};

}  // namespace nuv::ulix
