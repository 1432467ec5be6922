/*
 * Builds, copies and frees textured pictures. The constructors take the pitch that
 * set_texture_size leaves in the image and copy pixels into a zeroed buffer of pitch × texture
 * height pixels. They pass that buffer to create_texture. Copies and assignment share one record
 * and count references on it. release drops one reference and, at zero, frees the texture, the
 * pixel buffer if owned, and the record. A Quad constructor is also given here, covering the
 * picture's u × v extent.
 */
#include "nuv/ulix/directx/Image.h"

#include <d3d9.h>

#include <cstring>
#include <new>

#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/GraphicContextInterface.h"
#include "nuv/ulix/directx/DirectXEngine.h"
#include "nuv/util/log_fmt.h"
#include "nuv/wexa/Quad.h"

namespace nuv::wexa {

Quad::Quad(const nuv::ulix::Image& image)
    : Quad(Rect(0, 0, image.get_u(), image.get_v())) {}

}  // namespace nuv::wexa

namespace nuv::ulix {

namespace {

// A zeroed upload buffer of pitch × texture height pixels.
uint8_t* allocate_upload_buffer(unsigned int pitch, unsigned int tex_height) {
  // Widening to 64 bits before multiplying keeps pitch × height from wrapping in 32 bits.
  return DirectXEngine::allocate_pixels(uint64_t{pitch} * tex_height);
}

}  // namespace

Image::Image(GraphicContextInterface& gc, const Bitmap& bitmap, int repeat_x, int repeat_y, int smooth)
    : _repeat_x(repeat_x), _repeat_y(repeat_y), _smooth(smooth), _engine(&gc.use_engine()) {
  // A fully transparent bitmap leaves the image empty: nothing is sized and no texture is made.
  if (bitmap.is_fully_transparent()) {
    util::log_fmt(util::LogMgr::Level_WARNING, "directx/Image, " __DATE__, __LINE__,
                  "Tried to load a fully transparent image.");
    return;
  }
  const unsigned int width = static_cast<unsigned int>(bitmap.get_width());
  const unsigned int height = static_cast<unsigned int>(bitmap.get_height());
  _engine->set_texture_size(*this, width, height);
  uint8_t* buffer = allocate_upload_buffer(_pitch, _tex_height);
  for (unsigned int r = 0; r < height; ++r)
    std::memcpy(buffer + size_t(r) * _pitch * 4, bitmap.get_pixel_ptr(0, int(r)), size_t{width} * 4);
  _engine->create_texture(*this, buffer, TextureOptions{repeat_x, repeat_y, smooth}, 1);
}

Image::Image(DirectXEngine& engine, const void* pixels, unsigned int width, unsigned int, unsigned int height,
             int repeat_x, int repeat_y, int smooth)
    : _repeat_x(repeat_x), _repeat_y(repeat_y), _smooth(smooth), _engine(&engine) {
  // Sizing comes before the empty check, so a zero size or null pixels still leave the engine's
  // sizes set, with no texture.
  engine.set_texture_size(*this, width, height);
  if (width == 0 || height == 0 || !pixels) return;
  uint8_t* buffer = allocate_upload_buffer(_pitch, _tex_height);
  // Copies height × pitch × 4 bytes as they stand, so the caller's buffer must already be laid out
  // at the engine's pitch.
  std::memcpy(buffer, pixels, size_t{height} * _pitch * 4);
  engine.create_texture(*this, buffer, TextureOptions{repeat_x, repeat_y, smooth}, 1);
}

Image::Image(const Image& other)
    : _name(other._name),
      _width(other._width),
      _height(other._height),
      _pitch(other._pitch),
      _tex_width(other._tex_width),
      _tex_height(other._tex_height),
      _u(other._u),
      _v(other._v),
      _repeat_x(other._repeat_x),
      _repeat_y(other._repeat_y),
      _tile_x(other._tile_x),
      _tile_y(other._tile_y),
      _smooth(other._smooth),
      _engine(other._engine),
      _texture(other._texture) {
  // The copy shares the record, so one more reference must be counted before either copy releases.
  if (_texture) ++_texture->ref_count;
}

Image& Image::operator=(const Image& other) {
  // When both images share the record, only the engine changes; self-assignment lands here too, so
  // release never frees the record about to be copied.
  if (_texture != other._texture) {
    release();
    _texture = other._texture;
    if (_texture) ++_texture->ref_count;
    _name = other._name;
    _width = other._width;
    _height = other._height;
    _pitch = other._pitch;
    _tex_width = other._tex_width;
    _tex_height = other._tex_height;
    _u = other._u;
    _v = other._v;
    _repeat_x = other._repeat_x;
    _repeat_y = other._repeat_y;
    _tile_x = other._tile_x;
    _tile_y = other._tile_y;
    _smooth = other._smooth;
  }
  _engine = other._engine;
  return *this;
}

Image::~Image() { release(); }

int Image::add_ref() { return _texture ? ++_texture->ref_count : 0; }

int Image::release() {
  SharedTexture* record = _texture;
  if (!record) return 0;
  _texture = nullptr;
  // The record is detached before the count drops, so this image is empty whatever is returned.
  const int left = --record->ref_count;
  if (left > 0) return left;
  if (record->texture) record->texture->Release();
  if (record->owns_pixels) delete[] record->pixels;
  delete record;
  return 0;
}

void Image::upload(DirectXEngine& engine, uint8_t* pixels, const TextureOptions& options, int owns) {
  // Any earlier texture is dropped first, so uploading onto a filled image does not keep its old
  // reference.
  release();
  _engine = &engine;
  engine.create_texture(*this, pixels, options, owns);
}

}  // namespace nuv::ulix
