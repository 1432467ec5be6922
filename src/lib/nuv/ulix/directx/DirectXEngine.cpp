/*
 * Creates and drives one Direct3D 9 device for a window. The constructor tries the
 * vertex-processing modes in turn, then reads the capabilities, picks the texture strategy, binds
 * the state cache and applies the defaults. A frame runs begin, draws, end and present. A lost
 * device, seen by present or forced by resize, has its caches saved, and reset later restores them
 * and reapplies the defaults. Every draw writes pre-transformed vertices into a reused array and
 * issues one triangle fan. Image textures are sized to powers of two unless NPOT is supported,
 * created in the managed pool and filled row by row from a pitch-aligned pixel buffer, which
 * download_pixels can read back.
 */
#include "nuv/ulix/directx/DirectXEngine.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "nuv/ulix/directx/Direct3d.h"
#include "nuv/ulix/directx/float_int.h"
#include "nuv/util/log_fmt.h"

namespace nuv::ulix {

namespace {

#define ENGINE_SRC "directx/DirectXEngine, " __DATE__

// Passes the source tag and the caller's line to log_fmt.
template <class... Args>
void log(int level, int line, const char* format, const Args&... args) {
  util::log_fmt(level, ENGINE_SRC, line, format, args...);
}

// v & (v - 1) clears the lowest set bit, so the result is zero only when a single bit is set: 64 &
// 63 = 0, but 96 & 95 = 64. Zero is excluded explicitly.
bool is_pow2(unsigned int v) { return v != 0 && (v & (v - 1)) == 0; }

// Nulls the pointer, so a later call on the same field releases nothing twice.
template <class T>
void release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

}  // namespace

// ---- creation ---------------------------------------------------------------------------

DirectXEngine::DirectXEngine(HWND window) : _thread_id(GetCurrentThreadId()), _window(window) {
  // This DC is released in the destructor, or below if no device can be made.
  _dc = GetDC(window);
  // With no Direct3D object, hr stays D3DERR_NOTAVAILABLE and the constructor throws.
  IDirect3D9* d3d = Direct3d::use_instance().get_direct3d();
  HRESULT hr = D3DERR_NOTAVAILABLE;
  if (d3d) {
    // Hardware with a pure device is tried first, then mixed, then software vertex processing; the
    // first mode that yields a device wins.
    for (const DWORD flags : {DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE),
                              DWORD(D3DCREATE_MIXED_VERTEXPROCESSING), DWORD(D3DCREATE_SOFTWARE_VERTEXPROCESSING)}) {
      // The parameters are rebuilt for each attempt. A zero width and height and an unknown format
      // let a windowed device take the window's client size and the display format.
      std::memset(&_params, 0, sizeof _params);
      _params.BackBufferWidth = 0;
      _params.BackBufferHeight = 0;
      _params.BackBufferFormat = D3DFMT_UNKNOWN;
      _params.BackBufferCount = 1;
      _params.MultiSampleType = D3DMULTISAMPLE_NONE;
      _params.SwapEffect = D3DSWAPEFFECT_COPY;
      _params.hDeviceWindow = window;
      _params.Windowed = TRUE;
      _params.EnableAutoDepthStencil = FALSE;
      _params.Flags = 0;
      _params.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
      log(util::LogMgr::Level_INFO, __LINE__, "ctor: Trying to initialise the device with flags 0x%1X%...",
          static_cast<unsigned int>(flags));
      hr = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, flags, &_params, &_device);
      if (SUCCEEDED(hr) && _device) break;
      // Clears anything left in _device by a failed attempt before the next one.
      release(_device);
    }
  }
  // The destructor does not run when a constructor throws, so the DC is released here by hand.
  if (!_device) {
    log(util::LogMgr::Level_ERROR, __LINE__, "ctor: All CreateDevice() attempts failed, returning 0x%1X%.",
        static_cast<uint32_t>(hr));
    if (_dc) ReleaseDC(window, _dc);
    _dc = nullptr;
    throw std::runtime_error("nuv::ulix::DirectXEngine::ctor: CreateDevice() failed");
  }
  log(util::LogMgr::Level_INFO, __LINE__, "ctor: Device successfully created.");
  // GetRenderTarget adds a reference to the back buffer, which on_device_lost and the destructor
  // release.
  _device->GetRenderTarget(0, &_back_buffer);
  // The capabilities are read before select_strategy because it needs the NPOT level. The state
  // cache is bound before apply_defaults, which sends nothing without a device.
  _caps.init(_device);
  select_strategy();
  _state.bind(_device);
  _state.apply_defaults();
  _lost = false;
}

// The back buffer and the state cache's device reference are released before the engine's own
// device reference.
DirectXEngine::~DirectXEngine() {
  release(_back_buffer);
  _state.unbind();
  release(_device);
  if (_dc) ReleaseDC(_window, _dc);
}

// ---- frames -----------------------------------------------------------------------------

bool DirectXEngine::begin() {
  // Returns false while the device is lost, so the caller skips the frame's drawing and end.
  if (_lost) return false;
  _device->BeginScene();
  return true;
}

void DirectXEngine::end() {
  if (!_lost) _device->EndScene();
}

// Splits the scene only while drawing into the back buffer; while another target is set, nothing
// happens.
void DirectXEngine::flush() {
  if (_lost || !_back_buffer || _current_target != _back_buffer) return;
  _device->EndScene();
  _device->BeginScene();
}

// Cases: lost beforehand, Present is skipped and false is returned even if the reset succeeds;
// lost at Present, the caches are saved, a reset is tried and false is returned; otherwise true.
bool DirectXEngine::present() {
  const bool was_lost = _lost;
  if (!_lost) {
    if (_device->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST) on_device_lost();
  }
  const bool kept = !_lost;
  // reset(false) resets only when the device reports D3DERR_DEVICENOTRESET; otherwise the engine
  // stays lost and the next present tries again.
  if (_lost) reset(false);
  return kept && !was_lost;
}

// Non-positive sizes are ignored. The new size is stored even while lost, so the next reset uses
// it. If the back buffer already has that size, nothing happens; a change such as 500×350 to
// 640×480 forces a reset.
void DirectXEngine::resize(int width, int height) {
  if (width < 1 || height < 1) return;
  _params.BackBufferWidth = static_cast<UINT>(width);
  _params.BackBufferHeight = static_cast<UINT>(height);
  if (_lost) return;
  D3DSURFACE_DESC desc{};
  if (_back_buffer && SUCCEEDED(_back_buffer->GetDesc(&desc)) && desc.Width == UINT(width) &&
      desc.Height == UINT(height))
    return;
  on_device_lost();
  reset(true);
}

// The back buffer reference must be given up before Reset, which requires default-pool resources
// to be released.
void DirectXEngine::on_device_lost() {
  log(util::LogMgr::Level_DEBUG, __LINE__, "DirectXEngine: device lost");
  release(_back_buffer);
  // The device takes the back buffer as its target again at the reset.
  _current_target = nullptr;
  _caches.save_all();
  _lost = true;
}

// forced resets whatever the cooperative level says. On failure _lost is left as it was, so a
// forced reset from resize leaves the engine lost until a later present succeeds in resetting.
void DirectXEngine::reset(bool forced) {
  log(util::LogMgr::Level_DEBUG, __LINE__, "DirectXEngine: reset");
  const HRESULT r = _device->TestCooperativeLevel();
  if (r == D3DERR_DEVICENOTRESET || forced) {
    log(util::LogMgr::Level_DEBUG, __LINE__, "DirectXEngine:   D3DERR_DEVICENOTRESET");
    const HRESULT result = _device->Reset(&_params);
    if (result == D3D_OK) {
      log(util::LogMgr::Level_DEBUG, __LINE__, "DirectXEngine:     OK");
      _lost = false;
      // Cleared so that the next apply_state sends its target again.
      _current_target = nullptr;
      _device->GetRenderTarget(0, &_back_buffer);
      _caches.restore_all();
      reapply_states();
      ++_reset_count;
    } else {
      log(util::LogMgr::Level_DEBUG, __LINE__, "DirectXEngine:     Reset returned %1m8rw0X%",
          static_cast<uint32_t>(result));
    }
  } else if (r == D3DERR_DEVICELOST) {
    log(util::LogMgr::Level_DEBUG, __LINE__, "DirectXEngine:   D3DERR_DEVICELOST");
  }
}

// apply_defaults also clears the target to white, which is why every reset counts as a full
// redraw.
void DirectXEngine::reapply_states() { _state.apply_defaults(); }

// Without this, a later surface at the same address would be taken as already set and never sent
// to the device.
void DirectXEngine::forget_target(IDirect3DSurface9* surface) {
  if (_current_target == surface) _current_target = nullptr;
}

// ---- state ------------------------------------------------------------------------------

void DirectXEngine::apply_state(IDirect3DSurface9* target, const wexa::Size& size, const GraphicState& state) {
  // A null target means the back buffer, and SetRenderTarget is called only when the surface
  // changes.
  IDirect3DSurface9* surface = target ? target : _back_buffer;
  if (surface && surface != _current_target) {
    _current_target = surface;
    _device->SetRenderTarget(0, surface);
  }
  _target_size = size;
  _origin = state.origin;
  // Modes 0 to 6 map to the blend setters; any other value keeps the previous blend.
  switch (state.blend_mode) {
    case 0: _state.set_blend_normal(); break;
    case 1: _state.set_blend_multiply(); break;
    case 2: _state.set_blend_screen(); break;
    case 3: _state.set_blend_copy(); break;
    case 4: _state.set_blend_add(); break;
    case 5: _state.set_blend_max(); break;
    case 6: _state.set_blend_min(); break;
    default: break;
  }
  // After rounding, right is left plus the truncated width, summed in double: x 10 and w 20 give
  // left 10 and right 30.
  wexa::Rect clip = state.abs_clip;
  clip.round();
  RECT scissor;
  scissor.left = trunc_i32(clip.x);
  scissor.top = trunc_i32(clip.y);
  scissor.right = trunc_i32(double(scissor.left) + double(trunc_i32(clip.w)));
  scissor.bottom = trunc_i32(double(scissor.top) + double(trunc_i32(clip.h)));
  _device->SetScissorRect(&scissor);
  // The pixel shader is unset only when the shader flag turns off; turning it on sends nothing
  // here.
  const bool on = state.fragment_program != 0;
  if (on != _shader) {
    _shader = on;
    if (!on) _device->SetPixelShader(nullptr);
  }
}

// ---- drawing ----------------------------------------------------------------------------

D3DCOLOR DirectXEngine::pack_color(const Color& c) {
  // Colour channels are premultiplied by alpha and packed as ARGB. For (1, 0.5, 0, 0.5): a 127.5
  // gives 0x7F, r 127.5 gives 0x7F, g 63.75 gives 0x3F and b gives 0, so the result is 0x7F7F3F00.
  const float a = c.get_a();
  return trunc_low8(a * 255.0f) << 24 | trunc_low8(a * c.get_r() * 255.0f) << 16 |
         trunc_low8(a * c.get_g() * 255.0f) << 8 | trunc_low8(a * c.get_b() * 255.0f);
}

// A fan of count vertices makes count − 2 triangles, so count must be at least 3. The untextured
// stage takes colour and alpha from the vertex diffuse.
void DirectXEngine::draw_color_fan(size_t count) {
  _device->SetFVF(COLOR_FVF);
  _state.use_untextured_stage();
  _device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, static_cast<UINT>(count - 2), _color_vertices.data(),
                           sizeof(ColorVertex));
}

void DirectXEngine::fill_path(const wexa::Path& path, const Color& color) {
  const auto& points = path.use_points();
  // Fewer than three points enclose no area.
  if (points.size() < 3) return;
  // DrawPrimitiveUP counts primitives in 32 bits.
  if (points.size() > 0xFFFFFFFFu) return;
  // The half-pixel shift lines pre-transformed vertices up with pixel centres under Direct3D 9's
  // pixel mapping.
  const float ox = _origin.x - 0.5f;
  const float oy = _origin.y - 0.5f;
  const D3DCOLOR c = pack_color(color);
  // The array only grows and is reused across calls; only the first points.size() entries are
  // drawn.
  if (_color_vertices.size() < points.size()) _color_vertices.resize(points.size());
  for (size_t i = 0; i < points.size(); ++i) _color_vertices[i] = {points[i].x + ox, points[i].y + oy, 0, 1, c};
  draw_color_fan(points.size());
}

void DirectXEngine::fill_rect(const wexa::Rect& r, const Color& color) {
  fill_quad(wexa::Quad(r), color);
}

// The points are drawn as a fan, that is as the triangles p0 p1 p2 and p0 p2 p3, so they must go
// around the quad in order.
void DirectXEngine::fill_quad(const wexa::Quad& q, const Color& color) {
  const float ox = _origin.x - 0.5f;
  const float oy = _origin.y - 0.5f;
  const D3DCOLOR c = pack_color(color);
  if (_color_vertices.size() < 4) _color_vertices.resize(4);
  _color_vertices[0] = {q.p0.x + ox, q.p0.y + oy, 0, 1, c};
  _color_vertices[1] = {q.p1.x + ox, q.p1.y + oy, 0, 1, c};
  _color_vertices[2] = {q.p2.x + ox, q.p2.y + oy, 0, 1, c};
  _color_vertices[3] = {q.p3.x + ox, q.p3.y + oy, 0, 1, c};
  draw_color_fan(4);
}

void DirectXEngine::draw_image_quad_alpha(const Image& image, const wexa::Quad& dest, const wexa::Quad& src,
                                          float alpha) {
  // All four channels get the same value, which is white premultiplied by alpha: 0.5 gives
  // 0x7F7F7F7F.
  const uint32_t a = trunc_low8(alpha * 255.0f);
  draw_image_quad(image, dest, src, a << 24 | a << 16 | a << 8 | a);
}

void DirectXEngine::draw_image_quad_color(const Image& image, const wexa::Quad& dest, const wexa::Quad& src,
                                          const Color& color) {
  draw_image_quad(image, dest, src, pack_color(color));
}

void DirectXEngine::draw_image_quad(const Image& image, const wexa::Quad& d, const wexa::Quad& s, D3DCOLOR c) {
  // A record whose texture the device did not make draws nothing (an unset
  // texture would sample opaque black).
  IDirect3DTexture9* texture = image.get_texture();
  if (!texture) return;
  const float ox = _origin.x - 0.5f;
  const float oy = _origin.y - 0.5f;
  // The src points go straight into u and v, so they are texture coordinates, not pixels.
  if (_texture_vertices.size() < 4) _texture_vertices.resize(4);
  _texture_vertices[0] = {d.p0.x + ox, d.p0.y + oy, 0, 1, c, s.p0.x, s.p0.y};
  _texture_vertices[1] = {d.p1.x + ox, d.p1.y + oy, 0, 1, c, s.p1.x, s.p1.y};
  _texture_vertices[2] = {d.p2.x + ox, d.p2.y + oy, 0, 1, c, s.p2.x, s.p2.y};
  _texture_vertices[3] = {d.p3.x + ox, d.p3.y + oy, 0, 1, c, s.p3.x, s.p3.y};
  // The texture, stage, filter and addressing are set for stage 0 and sampler 0. The filter and
  // addressing go through the state cache, so repeated draws of alike images send nothing.
  _device->SetTexture(0, texture);
  _state.use_textured_stage();
  _device->SetFVF(TEX_FVF);
  // Only the value 1 turns smoothing or repeat on.
  if (image._smooth == 1)
    _state.set_filter_linear();
  else
    _state.set_filter_point();
  if (image._repeat_x == 1)
    _state.set_address_u_wrap();
  else
    _state.set_address_u_clamp();
  if (image._repeat_y == 1)
    _state.set_address_v_wrap();
  else
    _state.set_address_v_clamp();
  _device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, _texture_vertices.data(), sizeof(TexVertex));
  // Leaves stage 0 without a texture after each draw.
  _device->SetTexture(0, nullptr);
}

// Drawn only into the back buffer. The rect is made relative to the origin because fill_rect adds
// the origin back. The scissor is switched off directly, outside the state cache, so the yellow
// flash ignores the clip, and is then turned back on as apply_defaults leaves it.
void DirectXEngine::flash_rect(const wexa::Rect& rect) {
  if (!_back_buffer || _current_target != _back_buffer) return;
  wexa::Rect r = rect - _origin;
  r.round();
  _device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
  fill_rect(r, Color(1.f, 1.f, 0.f, 1.f));
  _device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
}

// ---- textures ---------------------------------------------------------------------------

uint8_t* DirectXEngine::allocate_pixels(uint64_t count) {
  // 2^30 pixels of 4 bytes would be 4 GiB, so the limit keeps count × 4 below 2^32. The () zeroes
  // the buffer.
  if (count >= (uint64_t{1} << 30)) throw std::bad_alloc();
  return new uint8_t[count * 4]();
}

// Level 0 enables both NPOT flags, level 1 only _npot, and any other level neither.
void DirectXEngine::select_strategy() {
  const int level = _caps.get_npot_level();
  _npot = level == 0 || level == 1;
  _npot_repeat = level == 0;
  log(util::LogMgr::Level_DEBUG, __LINE__, "DirectX strategy :");
  if (_npot) log(util::LogMgr::Level_DEBUG, __LINE__, "  Support NPOT");
  if (_npot_repeat) log(util::LogMgr::Level_DEBUG, __LINE__, "  Support NPOT for REPEAT");
  _texture_memory = _device->GetAvailableTextureMem();
}

// Copies the highest set bit of side − 1 into every lower bit, then adds one. For 100, 99 is
// 0b1100011, which spreads to 127 and gives 128; 64 stays 64. Above 2^31 the result saturates
// because 2^32 does not fit.
unsigned int DirectXEngine::next_pow2(unsigned int side) {
  if (side == 0) return 0;
  if (side > 0x80000000u) return 0x80000000u;
  unsigned int v = side - 1;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return v + 1;
}

// Without NPOT support, 100×60 becomes a 128×64 texture. The pitch is counted in pixels, so 128
// stays 128 and, with NPOT, 100 becomes 128 as well.
void DirectXEngine::set_texture_size(Image& image, unsigned int width, unsigned int height) {
  image._width = width;
  image._height = height;
  if (_npot) {
    image._tex_width = width;
    image._tex_height = height;
  } else {
    image._tex_width = next_pow2(width);
    image._tex_height = next_pow2(height);
  }
  // Raised to a multiple of 32 pixels; sides past the last multiple keep it.
  const uint64_t pitch = (uint64_t{image._tex_width} + 31) & ~uint64_t{31};
  image._pitch = pitch > 0xFFFFFFE0u ? 0xFFFFFFE0u : static_cast<unsigned int>(pitch);
}

// _u and _v are the used fraction of the texture: 100 of 128 gives 0.78125. A zero texture side
// gives 1.
void DirectXEngine::set_uv(Image& image, const TextureOptions& options) {
  const int rx = options.repeat_x;
  const int ry = options.repeat_y;
  image._repeat_x = rx;
  image._repeat_y = ry;
  image._smooth = options.smooth;
  image._u = image._tex_width ? float(image._width) / float(image._tex_width) : 1.0f;
  image._v = image._tex_height ? float(image._height) / float(image._tex_height) : 1.0f;
  // Only logged; the repeat options are kept as requested.
  if (rx == 1 && !is_pow2(image._width) && !_npot_repeat) {
    if (image._name)
      log(util::LogMgr::Level_DEBUG, __LINE__, "Repeat X requested for '%1%', but width is not a power of two",
          image._name);
    else
      log(util::LogMgr::Level_DEBUG, __LINE__,
          "Repeat X requested for an unnamed image, but width is not a power of two");
  }
  if (ry == 1 && !is_pow2(image._height) && !_npot_repeat) {
    if (image._name)
      log(util::LogMgr::Level_DEBUG, __LINE__, "Repeat Y requested for '%1%', but height is not a power of two",
          image._name);
    else
      log(util::LogMgr::Level_DEBUG, __LINE__,
          "Repeat Y requested for an unnamed image, but height is not a power of two");
  }
  // With NPOT repeat, or with repeat asked on neither side, nothing is tiled. Otherwise a side is
  // tiled unless repeat was asked on it and its size is a power of two: rx 1, width 128, ry 0
  // gives tile_x false and tile_y true.
  if ((rx != 1 && ry != 1) || _npot_repeat) {
    image._tile_x = false;
    image._tile_y = false;
  } else {
    image._tile_x = !(rx == 1 && is_pow2(image._width));
    image._tile_y = !(ry == 1 && is_pow2(image._height));
  }
}

void DirectXEngine::create_texture(Image& image, uint8_t* pixels, const TextureOptions& options, int owns) {
  image._engine = this;
  // An empty image gets no record, and an owned pixel buffer is freed at once.
  if (image._width == 0 || image._height == 0) {
    if (owns) delete[] pixels;
    return;
  }
  // The record is kept even if CreateTexture fails, holding the pixels and a null texture, so
  // draw_image_quad draws nothing.
  Image::SharedTexture* record = new Image::SharedTexture;
  record->pixels = pixels;
  record->owns_pixels = owns;
  image._texture = record;
  set_uv(image, options);
  if (FAILED(_device->CreateTexture(image._tex_width, image._tex_height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                    &record->texture, nullptr)))
    release(record->texture);
  if (record->texture) upload(image);
}

// Copies the picture into level 0. A texture that cannot be filled is given
// back: the image is then left without texture and draws nothing.
void DirectXEngine::upload(Image& image) {
  Image::SharedTexture* record = image._texture;
  IDirect3DSurface9* surface = nullptr;
  D3DLOCKED_RECT locked{};
  if (FAILED(record->texture->GetSurfaceLevel(0, &surface)) || !surface) {
    release(surface);
    release(record->texture);
    return;
  }
  if (FAILED(surface->LockRect(&locked, nullptr, 0)) || !locked.pBits || !record->pixels) {
    release(surface);
    release(record->texture);
    return;
  }
  // Each source row lies at the image pitch, each destination row at the locked pitch, and only
  // width × 4 bytes are copied: width 100 with pitch 128 copies 400 of each 512-byte source row.
  const size_t row_bytes = size_t{image._width} * 4;
  const size_t source_pitch = size_t{image._pitch} * 4;
  for (unsigned int r = 0; r < image._height; ++r)
    std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(r) * size_t(locked.Pitch),
                record->pixels + size_t(r) * source_pitch, row_bytes);
  surface->UnlockRect();
  // Gives back the reference taken by GetSurfaceLevel.
  release(surface);
}

// Render-target usage requires D3DPOOL_DEFAULT. The record holds no pixels, and nothing is
// uploaded.
void DirectXEngine::create_render_target(Image& image, const TextureOptions& options) {
  image._engine = this;
  if (image._width == 0 || image._height == 0) return;
  Image::SharedTexture* record = new Image::SharedTexture;
  image._texture = record;
  set_uv(image, options);
  if (FAILED(_device->CreateTexture(image._tex_width, image._tex_height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &record->texture, nullptr)))
    release(record->texture);
}

// The old texture is released first, and the pool follows the usage. No pixels are uploaded again
// here.
void DirectXEngine::recreate_texture(Image& image, DWORD usage) {
  Image::SharedTexture* record = image._texture;
  if (!record) return;
  release(record->texture);
  const D3DPOOL pool = usage == D3DUSAGE_RENDERTARGET ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
  if (FAILED(_device->CreateTexture(image._tex_width, image._tex_height, 1, usage, D3DFMT_A8R8G8B8, pool,
                                    &record->texture, nullptr)))
    release(record->texture);
}

// Frees only the device texture; the record and its pixels stay with the image.
void DirectXEngine::release_texture(Image& image) {
  if (image._texture) release(image._texture->texture);
}

void DirectXEngine::download_pixels(Image& image) {
  Image::SharedTexture* record = image._texture;
  if (!record || !record->texture) return;
  // The buffer holds height × pitch pixels, so its rows match the layout that upload expects;
  // allocate_pixels may throw std::bad_alloc.
  uint8_t* buffer = allocate_pixels(uint64_t{image._height} * image._pitch);
  D3DLOCKED_RECT locked{};
  if (FAILED(record->texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)) || !locked.pBits) {
    // If the lock fails, the record keeps its old pixels.
    delete[] buffer;
    return;
  }
  for (unsigned int r = 0; r < image._height; ++r)
    std::memcpy(buffer + size_t(r) * image._pitch * 4,
                static_cast<const uint8_t*>(locked.pBits) + size_t(r) * size_t(locked.Pitch),
                size_t{image._width} * 4);
  record->texture->UnlockRect(0);
  // The new buffer replaces the old one, which is freed only if the record owned it, and the new
  // buffer is always owned.
  if (record->owns_pixels) delete[] record->pixels;
  record->pixels = buffer;
  record->owns_pixels = 1;
}

}  // namespace nuv::ulix
