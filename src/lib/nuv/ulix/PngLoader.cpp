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
#include "nuv/util/log_fmt.h"

namespace nuv::ulix {

namespace {

constexpr int SIGNATURE_SIZE = 8;
// The decoder's bound on each side, as on the pixel count: libpng refuses
// larger headers itself, before its row buffers exist.
constexpr png_uint_32 MAX_SIDE = (1u << 30) - 1;

// Ancillary chunks are skipped unread (see init_png); this bounds what
// libpng may still set aside for one chunk.
constexpr png_alloc_size_t CHUNK_MALLOC_MAX = 1u << 20;
// Deflate turns one byte into at most 1032 (258-byte matches at two bits
// each); the rest allows for a stream's headers and a few small blocks.
constexpr uint64_t DEFLATE_EXPANSION = 1032;
constexpr uint64_t DEFLATE_SLACK = 65536;

enum class Outcome { DECODED, PNG_ERROR, TOO_LARGE };

// What the decode shares across libpng's recovery point: plain data only,
// owned by the caller's frame, which frees it whatever happened. `source`
// is the memory being read, else `file` (of `file_size` bytes).
struct DecodeJob {
  png_structp png;
  png_infop info;
  Bitmap* out;
  png_bytep* rows;
  const PngLoader::MemorySource* source;
  FILE* file;
  uint64_t file_size;
};

void log_error(png_structp png, png_const_charp message) {
  util::log_fmt(util::LogMgr::Level_ERROR, NUV_LOG_SRC, __LINE__, "PngLoader::decode(): libpng: %1%",
                message ? message : "");
  png_longjmp(png, 1);
}

void log_warning(png_structp, png_const_charp message) {
  util::log_fmt(util::LogMgr::Level_WARNING, NUV_LOG_SRC, __LINE__, "PngLoader::decode(): libpng: %1%",
                message ? message : "");
}

// libpng's memory is the C library's (libpng frees some blocks itself), with
// the largest request of the thread's current load kept for inspection.
thread_local size_t t_largest_request = 0;

png_voidp allocate(png_structp, png_alloc_size_t size) {
  if (size > t_largest_request) t_largest_request = size;
  return std::malloc(size);
}
void release(png_structp, png_voidp p) { std::free(p); }

// Bytes of the input not read yet: what the image data can still come from.
uint64_t bytes_left(const DecodeJob* job) {
  if (job->source) return job->source->size - job->source->position;
  const long position = std::ftell(job->file);
  if (position < 0 || uint64_t(position) > job->file_size) return 0;
  return job->file_size - uint64_t(position);
}

// The fewest bytes the inflated image data can have: every pixel's bits
// once, and a filter byte per row when not interlaced.
uint64_t least_image_data(png_uint_32 width, png_uint_32 height, int bit_depth, int color_type, int interlace) {
  int channels = 1;
  if (color_type == PNG_COLOR_TYPE_RGB) channels = 3;
  if (color_type == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
  if (color_type == PNG_COLOR_TYPE_RGB_ALPHA) channels = 4;
  const uint64_t bits = uint64_t(width) * uint64_t(channels * bit_depth);
  if (interlace == PNG_INTERLACE_NONE) return ((bits + 7) / 8 + 1) * height;
  return bits * height / 8;
}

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
  int interlace = 0;
  png_get_IHDR(png, info, &width, &height, &bit_depth, &color_type, &interlace, nullptr, nullptr);
  if (static_cast<uint64_t>(width) * height >= static_cast<uint64_t>(Bitmap::MAX_PIXELS)) return Outcome::TOO_LARGE;
  // A header is believed only as far as the bytes left can hold its image
  // data: the bitmap is made before any pixel arrives, and a few bytes must
  // not make it gigabytes large.
  const uint64_t least = least_image_data(width, height, bit_depth, color_type, interlace);
  if (least > bytes_left(job) * DEFLATE_EXPANSION + DEFLATE_SLACK) png_error(png, "Too little image data for the image size");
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

size_t PngLoader::get_largest_libpng_request() { return t_largest_request; }

void PngLoader::init_png(png_struct_def*& png, png_info_def*& info) {
  t_largest_request = 0;
  png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, log_error, log_warning, nullptr, allocate,
                                 release);
  if (!png) throw std::runtime_error("PngLoader::init_png : png_create_read_struct fails");
  info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw std::runtime_error("PngLoader::init_png : png_create_info_struct fails");
  }
  png_set_user_limits(png, MAX_SIDE, MAX_SIDE);
  // Only the image, its palette and its transparency are used: every other
  // chunk is passed over as it is read, never kept, however long it says it
  // is (libpng would otherwise set aside a text chunk's stated length before
  // finding the data missing).
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_chunk_malloc_max(png, CHUNK_MALLOC_MAX);
}

void PngLoader::destroy(png_struct_def* png, png_info_def* info) { png_destroy_read_struct(&png, &info, nullptr); }

void PngLoader::decode(png_struct_def* png, png_info_def* info, Bitmap& out, const MemorySource* source,
                       FILE* file, uint64_t file_size) {
  Bitmap decoded;
  DecodeJob job{png, info, &decoded, nullptr, source, file, file_size};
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
  decode(structs.png, structs.info, out, &source, nullptr, 0);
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
  uint64_t file_size = 0;
  if (std::fseek(file.file, 0, SEEK_END) == 0) {
    const long end = std::ftell(file.file);
    if (end > 0) file_size = uint64_t(end);
  }
  if (std::fseek(file.file, SIGNATURE_SIZE, SEEK_SET) != 0) return false;
  PngStructs structs;
  png_init_io(structs.png, file.file);
  png_set_sig_bytes(structs.png, SIGNATURE_SIZE);
  decode(structs.png, structs.info, out, nullptr, file.file, file_size);
  return true;
}

}  // namespace nuv::ulix
