#include "nuv/ulix/PngLoader.h"

#include <windows.h>
#include <share.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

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
// A bitmap of at most this many times the bytes left is made at once. A
// larger one is made only once the image data has been inflated through
// and found to fill it: at deflate's best ratio a 1-bit image still makes
// some 33,000 bitmap bytes of each byte read, so a small file stating a
// large image must show that its data is really there.
constexpr uint64_t DIRECT_RATIO = 16;
// The check's pieces of input and of inflated data.
constexpr size_t CHECK_BUFFER = 65536;

enum class Outcome { DECODED, PNG_ERROR, TOO_LARGE };

// The image data as libpng reads it: for each pass of the interlacing (one
// when not interlaced) some rows, each a filter byte and the row's bytes.
// Passes without pixels have no rows.
struct ImageLayout {
  struct Pass {
    uint64_t rows;
    uint64_t row_bytes;
  };
  Pass passes[7];
  int pass_count;

  uint64_t total() const {
    uint64_t bytes = 0;
    for (int p = 0; p < pass_count; ++p) bytes += passes[p].rows * (passes[p].row_bytes + 1);
    return bytes;
  }
};

// What the decode shares across libpng's recovery point: plain data only,
// owned by the caller's frame, which frees it whatever happened. `source`
// is the memory being read, else `file` (of `file_size` bytes).
struct DecodeJob {
  png_structp png;
  png_infop info;
  Bitmap* out;
  const PngLoader::MemorySource* source;
  FILE* file;
  uint64_t file_size;
  png_uint_32 width;
  png_uint_32 height;
  int bit_depth;
  int color_type;
  ImageLayout layout;
  bool check_data;  // the bitmap is larger than the data may make at once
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

// The check's inflater counts with libpng's blocks.
voidpf allocate_z(voidpf, uInt items, uInt size) { return allocate(nullptr, png_alloc_size_t{items} * size); }
void release_z(voidpf, voidpf p) { std::free(p); }

// Bytes of the input not read yet: what the image data can still come from.
uint64_t bytes_left(const DecodeJob* job) {
  if (job->source) return job->source->size - job->source->position;
  const long position = std::ftell(job->file);
  if (position < 0 || uint64_t(position) > job->file_size) return 0;
  return job->file_size - uint64_t(position);
}

ImageLayout image_layout(png_uint_32 width, png_uint_32 height, int bit_depth, int color_type, int interlace) {
  int channels = 1;
  if (color_type == PNG_COLOR_TYPE_RGB) channels = 3;
  if (color_type == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
  if (color_type == PNG_COLOR_TYPE_RGB_ALPHA) channels = 4;
  const uint64_t pixel_bits = uint64_t(channels * bit_depth);
  ImageLayout layout{};
  if (interlace == PNG_INTERLACE_NONE) {
    layout.passes[0] = {height, (width * pixel_bits + 7) / 8};
    layout.pass_count = 1;
    return layout;
  }
  for (int p = 0; p < 7; ++p) {
    const uint64_t columns = PNG_PASS_COLS(uint64_t(width), p);
    const uint64_t rows = PNG_PASS_ROWS(uint64_t(height), p);
    if (columns && rows) layout.passes[layout.pass_count++] = {rows, (columns * pixel_bits + 7) / 8};
  }
  return layout;
}

uint32_t get32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The chunks after the signature, read apart from libpng: the memory from
// its start, the file from its start and put back where libpng left it.
class ChunkInput {
 public:
  explicit ChunkInput(const DecodeJob& job)
      : _source(job.source), _file(job.file), _position(SIGNATURE_SIZE), _resume(_file ? std::ftell(_file) : 0) {
    _ok = !_file || (_resume >= 0 && std::fseek(_file, SIGNATURE_SIZE, SEEK_SET) == 0);
  }
  ~ChunkInput() {
    if (_file && _resume >= 0) std::fseek(_file, _resume, SEEK_SET);
  }
  ChunkInput(const ChunkInput&) = delete;
  ChunkInput& operator=(const ChunkInput&) = delete;

  // The next `size` bytes, all of them or false.
  bool read(uint8_t* out, size_t size) {
    if (!_ok) return false;
    if (_file) return _ok = std::fread(out, 1, size, _file) == size;
    if (_source->size - _position < size) return _ok = false;
    std::memcpy(out, _source->data + _position, size);
    _position += size;
    return true;
  }

  bool skip(uint64_t size) {
    if (!_ok) return false;
    if (_file) {
      // Read rather than seek, so that a file ending early is noticed.
      uint8_t piece[4096];
      while (size > 0 && _ok) {
        const size_t n = size_t(std::min<uint64_t>(size, sizeof piece));
        _ok = std::fread(piece, 1, n, _file) == n;
        size -= n;
      }
      return _ok;
    }
    if (_source->size - _position < size) return _ok = false;
    _position += size;
    return true;
  }

 private:
  const PngLoader::MemorySource* _source;
  FILE* _file;
  uint64_t _position;
  long _resume;
  bool _ok;
};

// Follows the inflated image data row by row: each row must start with a
// filter libpng knows, as libpng requires when it reads the row.
class RowWalk {
 public:
  explicit RowWalk(const ImageLayout& layout) : _layout(layout) {}

  // False on an unknown filter; data past the image is not looked at.
  bool take(const uint8_t* data, size_t size) {
    while (size > 0 && !complete()) {
      if (_left_in_row == 0) {
        if (*data > PNG_FILTER_VALUE_PAETH) return false;
        ++data;
        --size;
        _left_in_row = _layout.passes[_pass].row_bytes;
        continue;
      }
      const size_t n = size_t(std::min<uint64_t>(size, _left_in_row));
      data += n;
      size -= n;
      _left_in_row -= n;
      if (_left_in_row == 0 && ++_row == _layout.passes[_pass].rows) {
        _row = 0;
        ++_pass;
      }
    }
    return true;
  }

  bool complete() const { return _pass == _layout.pass_count; }

 private:
  const ImageLayout& _layout;
  int _pass = 0;
  uint64_t _row = 0;
  uint64_t _left_in_row = 0;  // 0 before a row's filter byte
};

class Inflater {
 public:
  Inflater() {
    _stream.zalloc = allocate_z;
    _stream.zfree = release_z;
    _ready = inflateInit(&_stream) == Z_OK;
  }
  ~Inflater() {
    if (_ready) inflateEnd(&_stream);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  z_stream* get() { return _ready ? &_stream : nullptr; }

 private:
  z_stream _stream{};
  bool _ready;
};

// Whether the image data chunks inflate to every row of the image, each
// with a known filter, before the stream or the chunks end, every chunk
// read having its checksum right: the image the header states is really
// in the input. Chunks before the image data are libpng's to judge.
bool image_data_fills(const DecodeJob& job) {
  ChunkInput input(job);
  RowWalk rows(job.layout);
  Inflater inflater;
  z_stream* z = inflater.get();
  if (!z) return false;
  std::vector<uint8_t> buffers(2 * CHECK_BUFFER);
  uint8_t* const in = buffers.data();
  uint8_t* const out = in + CHECK_BUFFER;
  bool in_image_data = false;
  bool stream_ended = false;
  for (;;) {
    uint8_t head[8];
    if (!input.read(head, sizeof head)) return false;
    const uint32_t length = get32(head);
    if (length > PNG_UINT_31_MAX) return false;
    if (std::memcmp(head + 4, "IDAT", 4) != 0) {
      if (in_image_data) return false;  // the image data ended before the image
      if (!input.skip(uint64_t{length} + 4)) return false;
      continue;
    }
    in_image_data = true;
    uLong crc = crc32(0, head + 4, 4);
    for (uint32_t left = length; left > 0;) {
      const uInt n = uInt(std::min<uint32_t>(left, CHECK_BUFFER));
      if (!input.read(in, n)) return false;
      crc = crc32(crc, in, n);
      left -= n;
      z->next_in = in;
      z->avail_in = n;
      while (!rows.complete() && !stream_ended && (z->avail_in > 0 || z->avail_out == 0)) {
        z->next_out = out;
        z->avail_out = uInt(CHECK_BUFFER);
        const int status = inflate(z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return false;
        if (!rows.take(out, CHECK_BUFFER - z->avail_out)) return false;
        stream_ended = status == Z_STREAM_END;
        if (status == Z_BUF_ERROR) break;
      }
    }
    uint8_t stated_crc[4];
    if (!input.read(stated_crc, sizeof stated_crc) || get32(stated_crc) != crc) return false;
    if (rows.complete()) return true;
    if (stream_ended) return false;
  }
}

void read_memory(png_structp png, png_bytep out, size_t length) {
  auto* src = static_cast<PngLoader::MemorySource*>(png_get_io_ptr(png));
  if (src->size - src->position < length) png_error(png, "Read Error !");
  std::memcpy(out, src->data + src->position, length);
  src->position += static_cast<unsigned>(length);
}

// Returns the number of passes libpng reads the image in.
int choose_transformations(png_structp png, png_infop info, int bit_depth, int color_type) {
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
  return png_set_interlace_handling(png);
}

// libpng's errors jump back into these two frames: nothing in them has a
// destructor.
Outcome read_header(DecodeJob* job) {
  png_structp png = job->png;
  png_infop info = job->info;
  if (setjmp(png_jmpbuf(png))) return Outcome::PNG_ERROR;
  png_read_info(png, info);
  int interlace = 0;
  png_get_IHDR(png, info, &job->width, &job->height, &job->bit_depth, &job->color_type, &interlace, nullptr,
               nullptr);
  const uint64_t pixels = uint64_t{job->width} * job->height;
  if (pixels >= static_cast<uint64_t>(Bitmap::MAX_PIXELS)) return Outcome::TOO_LARGE;
  // A header is believed only as far as the bytes left can hold its image
  // data: the bitmap is made before any pixel arrives, and a few bytes must
  // not make it gigabytes large.
  job->layout = image_layout(job->width, job->height, job->bit_depth, job->color_type, interlace);
  const uint64_t left = bytes_left(job);
  if (job->layout.total() > left * DEFLATE_EXPANSION + DEFLATE_SLACK)
    png_error(png, "Too little image data for the image size");
  job->check_data = pixels * 4 > left * DIRECT_RATIO;
  return Outcome::DECODED;
}

// Decodes row by row straight into the bitmap.
Outcome read_pixels(DecodeJob* job) {
  png_structp png = job->png;
  png_infop info = job->info;
  if (setjmp(png_jmpbuf(png))) return Outcome::PNG_ERROR;
  const int passes = choose_transformations(png, info, job->bit_depth, job->color_type);
  png_read_update_info(png, info);
  const size_t stride = static_cast<size_t>(job->width) * 4;
  if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected row size");
  job->out->resize(static_cast<int>(job->width), static_cast<int>(job->height));
  png_bytep base = reinterpret_cast<png_bytep>(job->out->get_data());
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 r = 0; r < job->height; ++r) png_read_row(png, base + r * stride, nullptr);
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
  DecodeJob job{png, info, &decoded, source, file, file_size, 0, 0, 0, 0, {}, false};
  Outcome outcome = read_header(&job);
  if (outcome == Outcome::DECODED && job.check_data && !image_data_fills(job)) {
    util::log_fmt(util::LogMgr::Level_ERROR, NUV_LOG_SRC, __LINE__,
                  "PngLoader::decode(): the image data does not fill a %1% x %2% image", job.width, job.height);
    outcome = Outcome::PNG_ERROR;
  }
  if (outcome == Outcome::DECODED) outcome = read_pixels(&job);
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
