#include "nuv/ulix/PngLoader.h"

#include <windows.h>
#include <share.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "nuv/ulix/Bitmap.h"

namespace nuv::ulix {

namespace {

constexpr int SIGNATURE_SIZE = 8;
// The decoder's bound on each side, as on the pixel count: libpng refuses
// larger headers itself, before its row buffers exist.
constexpr png_uint_32 MAX_SIDE = (1u << 30) - 1;

enum class Outcome { DECODED, PNG_ERROR, TOO_LARGE };

// What the decode shares across libpng's recovery point: plain data only,
// owned by the caller's frame, which frees it whatever happened.
struct DecodeJob {
  png_structp png;
  png_infop info;
  Bitmap* out;
  png_bytep* rows;
};

void read_memory(png_structp png, png_bytep out, size_t length) {
  auto* src = static_cast<PngLoader::MemorySource*>(png_get_io_ptr(png));
  if (src->size - src->position < length) png_error(png, "Read Error !");
  std::memcpy(out, src->data + src->position, length);
  src->position += static_cast<unsigned>(length);
}

void choose_transformations(png_structp png, png_infop info, int bit_depth, int color_type) {
  const bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_expand(png);
  if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand(png);
  if (has_trns) png_set_expand(png);
  if (bit_depth == 16) png_set_strip_16(png);
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // libpng writes B, G, R and then alpha (or an opaque filler), the
  // bitmap's byte order, so the rows need no second pass.
  png_set_bgr(png);
  const bool has_alpha =
      color_type == PNG_COLOR_TYPE_RGB_ALPHA || color_type == PNG_COLOR_TYPE_GRAY_ALPHA || has_trns;
  if (!has_alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
}

// libpng's errors jump back into this frame: nothing here has a destructor.
Outcome run_decode(DecodeJob* job) {
  png_structp png = job->png;
  png_infop info = job->info;
  if (setjmp(png_jmpbuf(png))) return Outcome::PNG_ERROR;
  png_read_info(png, info);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bit_depth = 0;
  int color_type = 0;
  png_get_IHDR(png, info, &width, &height, &bit_depth, &color_type, nullptr, nullptr, nullptr);
  if (static_cast<uint64_t>(width) * height >= static_cast<uint64_t>(Bitmap::MAX_PIXELS)) return Outcome::TOO_LARGE;
  choose_transformations(png, info, bit_depth, color_type);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_error(png, "unexpected row size");
  job->out->resize(static_cast<int>(width), static_cast<int>(height));
  job->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * (height ? height : 1)));
  if (!job->rows) return Outcome::TOO_LARGE;
  png_bytep base = reinterpret_cast<png_bytep>(job->out->get_data());
  for (png_uint_32 r = 0; r < height; ++r) job->rows[r] = base + static_cast<size_t>(r) * width * 4;
  png_read_image(png, job->rows);
  png_read_end(png, nullptr);
  return Outcome::DECODED;
}

// Destroys the libpng structures however the load ends.
class PngStructs {
 public:
  PngStructs() { PngLoader::init_png(png, info); }
  ~PngStructs() { png_destroy_read_struct(&png, &info, nullptr); }
  PngStructs(const PngStructs&) = delete;
  PngStructs& operator=(const PngStructs&) = delete;

  png_structp png = nullptr;
  png_infop info = nullptr;
};

class FileCloser {
 public:
  explicit FileCloser(FILE* f) : file(f) {}
  ~FileCloser() {
    if (file) std::fclose(file);
  }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

  FILE* file;
};

}  // namespace

void PngLoader::init_png(png_struct_def*& png, png_info_def*& info) {
  png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) throw std::runtime_error("PngLoader::init_png : png_create_read_struct fails");
  info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw std::runtime_error("PngLoader::init_png : png_create_info_struct fails");
  }
  png_set_user_limits(png, MAX_SIDE, MAX_SIDE);
}

void PngLoader::destroy(png_struct_def* png, png_info_def* info) { png_destroy_read_struct(&png, &info, nullptr); }

void PngLoader::decode(png_struct_def* png, png_info_def* info, Bitmap& out) {
  Bitmap decoded;
  DecodeJob job{png, info, &decoded, nullptr};
  Outcome outcome;
  try {
    outcome = run_decode(&job);
  } catch (...) {
    std::free(job.rows);
    throw;
  }
  std::free(job.rows);
  if (outcome == Outcome::PNG_ERROR) throw std::runtime_error("PngLoader::init_png : setjmp fails");
  if (outcome == Outcome::TOO_LARGE) throw std::bad_alloc();
  out.swap(decoded);
}

bool PngLoader::load_from_memory(Bitmap& out, const void* data, unsigned size) {
  const unsigned compared = size < SIGNATURE_SIZE ? size : SIGNATURE_SIZE;
  if (compared == 0 || !data) return false;
  if (png_sig_cmp(static_cast<png_const_bytep>(data), 0, compared) != 0) return false;
  MemorySource source{static_cast<const uint8_t*>(data), size, 0};
  PngStructs structs;
  png_set_read_fn(structs.png, &source, read_memory);
  decode(structs.png, structs.info, out);
  return true;
}

bool PngLoader::load_from_vector(Bitmap& out, const std::vector<uint8_t>& data) {
  if (data.size() > UINT32_MAX) return false;
  return load_from_memory(out, data.data(), static_cast<unsigned>(data.size()));
}

bool PngLoader::load_from_file(Bitmap& out, const std::string& path) {
  FileCloser file(_fsopen(path.c_str(), "rb", _SH_DENYNO));
  if (!file.file) return false;
  png_byte signature[SIGNATURE_SIZE];
  if (std::fread(signature, 1, SIGNATURE_SIZE, file.file) != SIGNATURE_SIZE) return false;
  if (png_sig_cmp(signature, 0, SIGNATURE_SIZE) != 0) return false;
  PngStructs structs;
  png_init_io(structs.png, file.file);
  png_set_sig_bytes(structs.png, SIGNATURE_SIZE);
  decode(structs.png, structs.info, out);
  return true;
}

}  // namespace nuv::ulix
