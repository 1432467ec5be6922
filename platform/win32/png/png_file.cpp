/*
 * Saves and loads Image pictures as 8-bit RGB PNG files through libpng's simplified API. Each
 * pixel is a 0x00RRGGBB word, and pixel i of the vector is pixel i of the file, row after row from
 * the top. The top byte is dropped on writing and is zero after reading. Both functions report a
 * failure by returning false through fail, which writes a message only when the caller passed
 * error_ptr.
 */
#include "win32/png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace win32 {

namespace {

// Deleter so that the file opened by write_png is closed on every return, the failed encode
// included.
struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};

// Puts the text where the caller asked for it (if it did); always false.
bool fail(std::string* error_ptr, const std::string& text) {
  if (error_ptr) *error_ptr = text;
  return false;
}

}  // namespace

bool write_png(const std::string& path, const Image& picture, std::string* error_ptr) {
  // Checked before the file is opened, so a bad picture creates no file: 4×3 with 11 pixels, or a
  // width of 0, is refused.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height)
    return fail(error_ptr, "empty or inconsistent picture");
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return fail(error_ptr, "cannot write " + path);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  // Splits each word into three bytes: 0x00123456 gives 0x12, 0x34, 0x56.
  std::vector<uint8_t> rgb(static_cast<size_t>(picture.width) * picture.height * 3);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    rgb[i * 3] = static_cast<uint8_t>(picture.pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<uint8_t>(picture.pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(picture.pixels[i]);
  }
  // A row stride of 0 lets libpng take width × 3 bytes per row.
  if (!png_image_write_to_stdio(&image, file.get(), 0, rgb.data(), 0, nullptr))
    return fail(error_ptr, std::string("cannot encode ") + path + ": " + image.message);
  return true;
}

bool read_png(const std::string& path, Image& picture, std::string* error_ptr) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return fail(error_ptr, std::string("cannot read ") + path + ": " + image.message);
  // Set after the header is read, so libpng converts any stored format to 8-bit RGB and
  // PNG_IMAGE_SIZE gives width × height × 3 bytes.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return fail(error_ptr, std::string("cannot decode ") + path + ": " + image.message);
  }
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  // The picture is touched only once decoding has succeeded, so a failed read leaves it as it was.
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
  for (size_t i = 0; i < picture.pixels.size(); ++i)
    picture.pixels[i] = (uint32_t{rgb[i * 3]} << 16) | (uint32_t{rgb[i * 3 + 1]} << 8) | rgb[i * 3 + 2];
  return true;
}

}  // namespace win32
