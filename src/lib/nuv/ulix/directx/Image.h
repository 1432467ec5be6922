// A picture held as one Direct3D texture of the render thread. Copies share
// the texture through a reference-counted record; the last copy to go frees
// it. The engine sizes the texture (the picture's own size, or the next
// powers of two), sets the covered extent u × v and decides whether a
// repeated picture must be tiled by hand; the context draws it.
//
//   Image img(gc, bitmap, 0, 0, 1);              // from premultiplied pixels
//   gc.draw_image_rect(img, wexa::Rect(0, 0, 40, 20));
//   Image copy = img;                            // same texture, count 2
//
// An Image is empty when it has no record. A record whose texture the device
// did not make stays without texture and draws nothing. Images belong to
// the render thread and to the engine that made them.
#pragma once

#include <cstdint>

struct IDirect3DTexture9;

namespace nuv::ulix {

class Bitmap;
class DirectXEngine;
class GraphicContextInterface;

// The options that travel with a texture request.
struct TextureOptions {
  int repeat_x = 0;
  int repeat_y = 0;
  int smooth = 1;
};

class Image {
 public:
  // Shared by every copy; allocated by the engine.
  struct SharedTexture {
    IDirect3DTexture9* texture = nullptr;
    int ref_count = 1;
    // pitch × texture height pixels of 4 bytes; null for render targets.
    uint8_t* pixels = nullptr;
    int owns_pixels = 0;
  };

  Image() = default;
  Image(GraphicContextInterface& gc, const Bitmap& bitmap, int repeat_x, int repeat_y, int smooth);
  // Rows already at the engine's pitch: height × pitch pixels are copied as
  // they stand. `unused` is not read.
  Image(DirectXEngine& engine, const void* pixels, unsigned int width, unsigned int unused, unsigned int height,
        int repeat_x, int repeat_y, int smooth);
  Image(const Image& other);
  Image& operator=(const Image& other);
  virtual ~Image();

  bool operator==(const Image& other) const { return _texture == other._texture; }
  bool operator!=(const Image& other) const { return _texture != other._texture; }

  bool is_empty() const { return _texture == nullptr; }
  int add_ref();
  // Drops this copy's reference; the image is empty afterwards. Returns the
  // references left (0 when it was empty).
  int release();
  // Hands a buffer laid out at the pitch to the engine's texture creation.
  void upload(DirectXEngine& engine, uint8_t* pixels, const TextureOptions& options, int owns);

  const char* get_name() const { return _name; }
  void set_name(const char* name) { _name = name; }
  unsigned int get_width() const { return _width; }
  unsigned int get_height() const { return _height; }
  unsigned int get_pitch() const { return _pitch; }
  unsigned int get_tex_width() const { return _tex_width; }
  unsigned int get_tex_height() const { return _tex_height; }
  float get_u() const { return _u; }
  float get_v() const { return _v; }
  int get_repeat_x() const { return _repeat_x; }
  int get_repeat_y() const { return _repeat_y; }
  bool get_tile_x() const { return _tile_x; }
  bool get_tile_y() const { return _tile_y; }
  int get_smooth() const { return _smooth; }
  DirectXEngine* get_engine() const { return _engine; }
  const SharedTexture* get_shared_texture() const { return _texture; }
  IDirect3DTexture9* get_texture() const { return _texture ? _texture->texture : nullptr; }

 private:
  friend class DirectXEngine;
  friend class CacheImpl;

  const char* _name = nullptr;
  unsigned int _width = 0;
  unsigned int _height = 0;
  unsigned int _pitch = 0;
  unsigned int _tex_width = 0;
  unsigned int _tex_height = 0;
  float _u = 0;
  float _v = 0;
  int _repeat_x = 0;
  int _repeat_y = 0;
  bool _tile_x = false;
  bool _tile_y = false;
  int _smooth = 0;
  DirectXEngine* _engine = nullptr;
  SharedTexture* _texture = nullptr;
};

}  // namespace nuv::ulix
