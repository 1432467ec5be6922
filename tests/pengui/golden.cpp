/*
 * Compares a RenderingBufferMemory with a PNG under GOLDEN_DIR through libpng's simplified image
 * API. Both sides are reduced to packed RGB, three bytes per pixel, so the comparison is byte by
 * byte and the buffer's top byte never takes part. to_rgb does that conversion for the buffer, and
 * read_png asks libpng for the same layout from the file. When VELBRIN_UPDATE_GOLDEN is set to a
 * value starting with '1', compare_golden writes the golden instead of reading it and reports
 * success. Otherwise any failure writes the actual picture under OUTPUT_DIR, plus a difference
 * picture when pixels differ.
 */
#include "golden.h"

#include <png.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <vector>

namespace pengui::test {

namespace {

// Setting PNG_FORMAT_RGB before finishing makes libpng convert whatever the file stores to three
// bytes per pixel. A row stride of 0 means tightly packed rows. w and h are written only on
// success.
bool read_png(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  // PNG_IMAGE_SIZE is taken after the format is set, so the vector fits the RGB output and not the
  // file's own format.
  rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  w = int(image.width);
  h = int(image.height);
  return true;
}

bool write_rgb(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

std::vector<uint8_t> to_rgb(RenderingBufferMemory& buffer) {
  const int w = buffer.get_size().get_x(), h = buffer.get_size().get_y();
  // The byte count is computed in size_t, so w·h·3 is not worked out in int.
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t p = buffer.get_pixel(x, y);
      uint8_t* o = &rgb[(size_t(y) * w + x) * 3];
      // Red, green and blue come from bits 16, 8 and 0. For example, 0x00283038 becomes bytes
      // 0x28, 0x30, 0x38.
      o[0] = uint8_t(p >> 16);
      o[1] = uint8_t(p >> 8);
      o[2] = uint8_t(p);
    }
  return rgb;
}

}  // namespace

bool write_png(const std::string& path, RenderingBufferMemory& buffer) {
  return write_rgb(path, buffer.get_size().get_x(), buffer.get_size().get_y(), to_rgb(buffer));
}

std::string compare_golden(const std::string& name, RenderingBufferMemory& buffer) {
  const std::string golden = std::string(GOLDEN_DIR) + "/" + name + ".png";
  const std::vector<uint8_t> actual = to_rgb(buffer);
  const int w = buffer.get_size().get_x(), h = buffer.get_size().get_y();
  const char* update = getenv("VELBRIN_UPDATE_GOLDEN");
  // Only a first character of '1' selects update mode. Any other value, or no variable, compares.
  if (update && update[0] == '1') {
    if (!write_rgb(golden, w, h, actual)) return "cannot write " + golden;
    return "";
  }
  int gw = 0, gh = 0;
  std::vector<uint8_t> expected;
  std::string problem;
  // A missing golden or a size mismatch skips the pixel loop and leaves changed at 0. Only the
  // actual picture is then written, with no difference picture.
  if (!read_png(golden, gw, gh, expected)) {
    problem = "no readable golden " + golden + " (VELBRIN_UPDATE_GOLDEN=1 writes it)";
  } else if (gw != w || gh != h) {
    problem = "golden " + golden + " has another size";
  }
  std::vector<uint8_t> diff(actual.size(), 0);
  int changed = 0;
  if (problem.empty()) {
    // The loop steps one pixel at a time, so changed counts pixels and not bytes. A changed pixel
    // turns white in diff.
    for (size_t i = 0; i < actual.size(); i += 3)
      if (actual[i] != expected[i] || actual[i + 1] != expected[i + 1] || actual[i + 2] != expected[i + 2]) {
        diff[i] = diff[i + 1] = diff[i + 2] = 255;
        ++changed;
      }
    // A full match returns at once, so nothing is written to the output folder.
    if (changed == 0) return "";
    problem = std::to_string(changed) + " pixels differ from " + golden;
  }
  const std::string dir = std::string(OUTPUT_DIR) + "/pengui_golden";
  std::error_code ignored;
  // Failures to create the folder or write the files are ignored. The returned text still makes
  // the calling test fail.
  std::filesystem::create_directories(dir, ignored);
  write_rgb(dir + "/" + name + ".actual.png", w, h, actual);
  if (changed) write_rgb(dir + "/" + name + ".diff.png", w, h, diff);
  return problem + "; actual picture in " + dir;
}

}  // namespace pengui::test
