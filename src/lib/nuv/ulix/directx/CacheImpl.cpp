/*
 * Manages the render-target texture behind a render cache and carries it through device loss. The
 * constructor registers the object with its engine's cache manager and the destructor unregisters
 * it, so the manager can call save on every cache before a device reset and restore after it.
 * resize is the only path that builds a new texture and marks the whole area dirty. The invalidate
 * calls grow the dirty rectangle, and validate empties it once the caller has redrawn.
 */
#include "nuv/ulix/directx/CacheImpl.h"

#include <cmath>

#include "nuv/ulix/GraphicContextInterface.h"
#include "nuv/ulix/directx/DirectXEngine.h"
#include "nuv/ulix/directx/float_int.h"

namespace nuv::ulix {

namespace {

// The name given to every cache's image, set again whenever the image record is reset.
const char kCacheName[] = "DirectX Cache";

// Releases a COM object if there is one and nulls the pointer, so releasing twice or releasing
// null does nothing.
template <class T>
void release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

// A side rounded up to whole pixels: NaN counts as 0, and sides past any
// device stay at the int range so they convert to texture sizes.
float whole_side(float v) {
  const float c = std::ceil(v);
  // NaN is the only value that is unequal to itself.
  if (!(c == c)) return 0;
  if (c > 2147483520.0f) return 2147483520.0f;
  return c;
}

}  // namespace

CacheImpl::CacheImpl(GraphicContextInterface& gc, int repeat_x, int repeat_y, int smooth)
    : _engine(&gc.use_engine()), _repeat_x(repeat_x), _repeat_y(repeat_y), _smooth(smooth) {
  _image._name = kCacheName;
  _engine->use_cache_manager().add(this);
}

// This is the same teardown as drop_texture without resetting the image. The manager then drops
// this pointer, so save_all never reaches a destroyed cache.
CacheImpl::~CacheImpl() {
  _engine->forget_target(_target_surface);
  release(_target_surface);
  release(_saved_texture);
  _engine->use_cache_manager().remove(this);
}

void CacheImpl::drop_texture() {
  _engine->forget_target(_target_surface);
  release(_target_surface);
  release(_saved_texture);
  // A copy handed out by get_image keeps the old texture.
  _image.release();
  _image._name = kCacheName;
}

void CacheImpl::resize(const wexa::Size& requested) {
  const wexa::Size size(whole_side(requested.w), whole_side(requested.h));
  // With the same whole-pixel size and a live texture there is nothing to do. After
  // release_texture or a failed restore, has_texture is false, so the same size builds a new
  // texture.
  if (has_texture() && size == _size) return;
  drop_texture();
  // A side of 0 or less leaves the cache without a texture. The size is still stored, and is_dirty
  // stays false.
  if (size.w > 0 && size.h > 0) {
    _engine->set_texture_size(_image, static_cast<unsigned int>(size.w), static_cast<unsigned int>(size.h));
    _engine->create_render_target(_image, TextureOptions{_repeat_x, _repeat_y, _smooth});
    if (IDirect3DTexture9* texture = _image.get_texture()) {
      // Without its level-0 surface the texture cannot be drawn into, so it is given back.
      // has_texture stays false, and the next resize tries again.
      if (FAILED(texture->GetSurfaceLevel(0, &_target_surface)) || !_target_surface) {
        release(_target_surface);
        _engine->release_texture(_image);
      }
    }
  }
  _size = size;
  // Example: resize(Size(100.3, 50)) stores 101×50 and makes (0, 0, 101, 50) dirty, even when
  // texture creation failed.
  if (size.w > 0 && size.h > 0) {
    _dirty = true;
    _dirty_rect = wexa::Rect(0, 0, size.w, size.h);
  }
}

// resize returns early when a texture of this size already exists, so this only rebuilds a missing
// one.
void CacheImpl::recreate() { resize(_size); }

void CacheImpl::save() {
  if (_image.is_empty() || _size.w <= 0 || _size.h <= 0) return;
  // This drops any copy left from an earlier save that restore did not consume.
  release(_saved_texture);
  if (_target_surface) {
    IDirect3DDevice9* device = _engine->get_device();
    IDirect3DTexture9* copy = nullptr;
    IDirect3DSurface9* copy_surface = nullptr;
    // The copy is sized from the image's texture dimensions rather than _size, because
    // GetRenderTargetData copies the whole surface and needs the two sizes to match.
    bool saved = SUCCEEDED(device->CreateTexture(_image._tex_width, _image._tex_height, 1, 0, D3DFMT_A8R8G8B8,
                                                 D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
                 copy;
    saved = saved && SUCCEEDED(copy->GetSurfaceLevel(0, &copy_surface)) && copy_surface;
    saved = saved && SUCCEEDED(device->GetRenderTargetData(_target_surface, copy_surface));
    release(copy_surface);
    // If the copy fails it is released. restore then returns early, and the cache stays without a
    // texture until the next resize.
    if (saved)
      _saved_texture = copy;
    else
      release(copy);
  }
  // The render target goes in every case: the device resets only when
  // nothing of its default pool is held.
  _engine->forget_target(_target_surface);
  release(_target_surface);
  _engine->release_texture(_image);
}

void CacheImpl::restore() {
  // Only a cache that saved its pixels is rebuilt here; the others wait for recreate or resize.
  if (_image.is_empty() || _size.w <= 0 || _size.h <= 0 || !_saved_texture) return;
  _engine->recreate_texture(_image, D3DUSAGE_RENDERTARGET);
  IDirect3DTexture9* texture = _image.get_texture();
  IDirect3DSurface9* saved_surface = nullptr;
  bool restored = texture && SUCCEEDED(texture->GetSurfaceLevel(0, &_target_surface)) && _target_surface;
  restored = restored && SUCCEEDED(_saved_texture->GetSurfaceLevel(0, &saved_surface)) && saved_surface;
  // UpdateSurface copies the system-memory pixels back into the default-pool target.
  restored = restored && SUCCEEDED(_engine->get_device()->UpdateSurface(saved_surface, nullptr, _target_surface,
                                                                         nullptr));
  release(saved_surface);
  // The system-memory copy is released whether or not the copy-back worked.
  release(_saved_texture);
  if (!restored) {
    // Without its pixels the cache holds no texture; the next resize makes
    // one and marks it dirty.
    _engine->forget_target(_target_surface);
    release(_target_surface);
    _engine->release_texture(_image);
  }
}

void CacheImpl::release_texture() {
  // Unlike drop_texture, this leaves _size as it is, so recreate rebuilds the texture at the same
  // size.
  _engine->forget_target(_target_surface);
  release(_target_surface);
  release(_saved_texture);
  _engine->release_texture(_image);
}

void CacheImpl::invalidate() {
  // An empty cache never becomes dirty.
  if (_size.w <= 0 || _size.h <= 0) return;
  _dirty = true;
  _dirty_rect = wexa::Rect(0, 0, _size.w, _size.h);
}

void CacheImpl::invalidate_rect(const wexa::Rect& r) {
  // The rect is cut to the cache bounds first. On a 100×50 cache, (90, 40, 20, 20) counts only as
  // (90, 40, 10, 10).
  const wexa::Rect part = r & wexa::Rect(0, 0, _size.w, _size.h);
  // An empty part, or one with a NaN side, leaves the dirty state alone.
  if (part.is_empty() || !(part.w == part.w) || !(part.h == part.h)) return;
  _dirty = true;
  // After validate the rect is empty, so the first part replaces it instead of being joined to it.
  if (_dirty_rect.is_empty())
    _dirty_rect = part;
  else
    _dirty_rect |= part;
}

void CacheImpl::validate() {
  // The empty rect lets the next invalidate_rect start from its own part.
  _dirty = false;
  _dirty_rect = wexa::Rect();
}

}  // namespace nuv::ulix
