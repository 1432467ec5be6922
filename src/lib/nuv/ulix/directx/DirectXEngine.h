// One Direct3D 9 device for one view window, on the render thread: its back
// buffer, the render-state cache and capabilities, the texture strategy, the
// render caches and two reusable vertex arrays. It carries out the device
// operations of both graphic contexts (DirectXContext, Cache).
//
//   DirectXEngine engine(hwnd);           // throws std::runtime_error without a device
//   DirectXContext gc(&engine);
//   gc.set_size(wexa::Size(500, 350));
//   if (engine.begin()) {
//     gc.init_clip(wexa::Rect(0, 0, 500, 350));
//     gc.clear();
//     ... draw through gc ...
//     engine.end();
//   }
//   engine.present();                     // a lost device is reset here
//
// Every fill and image draw is one triangle fan of pre-transformed vertices
// at the local coordinates plus the origin, minus half a pixel. Colours are
// packed premultiplied, each channel truncated to its low 8 bits.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "nuv/ulix/Color.h"
#include "nuv/ulix/GraphicState.h"
#include "nuv/ulix/directx/CacheManager.h"
#include "nuv/ulix/directx/Direct3dCaps.h"
#include "nuv/ulix/directx/Direct3dState.h"
#include "nuv/ulix/directx/Image.h"
#include "nuv/wexa/Path.h"
#include "nuv/wexa/Quad.h"
#include "nuv/wexa/Rect.h"

namespace nuv::ulix {

class ShaderFloat4;
class ShaderTexture;

class DirectXEngine {
 public:
  // The vertex layouts (FVF 0x44 and 0x144).
  struct ColorVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
  };
  struct TexVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
  };
  static constexpr DWORD COLOR_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
  static constexpr DWORD TEX_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

  using FragmentCallback =
      std::function<void(ShaderFloat4& result, ShaderFloat4& color, ShaderTexture& texture,
                         ShaderFloat4& tex_coord, ShaderFloat4& param)>;

  explicit DirectXEngine(HWND window);
  DirectXEngine(const DirectXEngine&) = delete;
  DirectXEngine& operator=(const DirectXEngine&) = delete;
  virtual ~DirectXEngine();

  bool begin();
  void end();
  void flush();
  // False when the frame went with a lost device (lost before or at this
  // present): it never reached the window and has to be drawn again.
  bool present();
  void resize(int width, int height);
  void on_device_lost();
  void reset(bool forced);

  void apply_state(IDirect3DSurface9* target, const wexa::Size& size, const GraphicState& state);

  void fill_path(const wexa::Path& path, const Color& color);
  void fill_rect(const wexa::Rect& rect, const Color& color);
  void fill_quad(const wexa::Quad& quad, const Color& color);
  void draw_image_quad_alpha(const Image& image, const wexa::Quad& dest, const wexa::Quad& src, float alpha);
  void draw_image_quad_color(const Image& image, const wexa::Quad& dest, const wexa::Quad& src,
                             const Color& color);
  void flash_rect(const wexa::Rect& rect);

  void forget_target(IDirect3DSurface9* surface);
  IDirect3DDevice9* get_device() const { return _device; }
  void reapply_states();
  uint32_t get_available_texture_memory() const { return _texture_memory; }

  // Texture strategy and image textures.
  void select_strategy();
  void set_texture_size(Image& image, unsigned int width, unsigned int height);
  void set_uv(Image& image, const TextureOptions& options);
  // `pixels` holds at least pitch × height pixels of 4 bytes (B, G, R, A,
  // premultiplied) with rows at the pitch; an owned buffer is freed with
  // delete[], so make it with allocate_pixels. The image must have been sized
  // with set_texture_size.
  void create_texture(Image& image, uint8_t* pixels, const TextureOptions& options, int owns);
  void create_render_target(Image& image, const TextureOptions& options);
  void recreate_texture(Image& image, DWORD usage);
  void release_texture(Image& image);
  void download_pixels(Image& image);

  std::string build_fragment_program(const FragmentCallback& callback);

  bool is_lost() const { return _lost; }
  // Successful resets so far: each one leaves the whole target cleared, so
  // whoever draws into it must draw everything again.
  uint32_t get_reset_count() const { return _reset_count; }
  bool has_npot() const { return _npot; }
  bool has_npot_repeat() const { return _npot_repeat; }
  const Direct3dCaps& use_caps() const { return _caps; }
  Direct3dState& use_state() { return _state; }
  CacheManager& use_cache_manager() { return _caches; }
  IDirect3DSurface9* get_back_buffer() const { return _back_buffer; }
  IDirect3DSurface9* get_current_target() const { return _current_target; }
  const D3DPRESENT_PARAMETERS& use_present_parameters() const { return _params; }

  // A zeroed buffer of `count` pixels of 4 bytes for create_texture; 2^30
  // pixels and more fail as an allocation does (std::bad_alloc).
  static uint8_t* allocate_pixels(uint64_t count);
  // The smallest power of two not below `side` (0 for 0), saturating.
  static unsigned int next_pow2(unsigned int side);
  // Packed premultiplied vertex colour.
  static D3DCOLOR pack_color(const Color& color);

 private:
  void draw_image_quad(const Image& image, const wexa::Quad& dest, const wexa::Quad& src, D3DCOLOR color);
  void draw_color_fan(size_t count);
  void upload(Image& image);

  bool _lost = false;
  uint32_t _thread_id = 0;
  IDirect3DDevice9* _device = nullptr;
  D3DPRESENT_PARAMETERS _params{};
  HWND _window = nullptr;
  HDC _dc = nullptr;
  IDirect3DSurface9* _back_buffer = nullptr;
  wexa::Point _origin;
  wexa::Size _target_size;
  IDirect3DSurface9* _current_target = nullptr;
  bool _shader = false;
  std::vector<ColorVertex> _color_vertices;
  std::vector<TexVertex> _texture_vertices;
  bool _npot = false;
  bool _npot_repeat = false;
  Direct3dCaps _caps;
  Direct3dState _state;
  CacheManager _caches;
  uint32_t _texture_memory = 0;
  uint32_t _reset_count = 0;
};

}  // namespace nuv::ulix
