// Decodes PNG data, from memory or from a file, into a Bitmap of 32-bit
// pixels B, G, R, A with straight alpha: palettes, grey, low bit depths and
// transparency chunks expand to RGBA, 16-bit samples keep their high byte,
// images without alpha read opaque. Nothing is converted for gamma.
//
//   ulix::Bitmap bmp;
//   if (ulix::PngLoader::load_from_memory(bmp, bytes, size)) ...
//
// A failed load leaves the bitmap as it was. Not a PNG (signature) or an
// unreadable file: false. A corrupt stream: std::runtime_error
// "PngLoader::init_png : setjmp fails". An image of 2^30 pixels or more:
// std::bad_alloc before anything is allocated. A header stating more image
// data than the rest of the input can inflate to (deflate expands at most
// 1032:1) is refused as a corrupt stream before its bitmap is made. A
// bitmap larger than a small multiple of the input left is made only once
// the image data has been inflated through and fills it; else the stream is
// refused as corrupt, having cost little more than zlib's window. Chunks
// other than the image, its palette and its transparency are skipped unread.
// libpng's messages go to the log. The loaders keep no state between calls
// and may run on any thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct png_struct_def;
struct png_info_def;

namespace nuv::ulix {

class Bitmap;

class PngLoader {
 public:
  struct MemorySource {
    const uint8_t* data;
    unsigned size;
    unsigned position;
  };

  static bool load_from_memory(Bitmap& out, const void* data, unsigned size);
  static bool load_from_vector(Bitmap& out, const std::vector<uint8_t>& data);
  static bool load_from_file(Bitmap& out, const std::string& path);

  // The libpng read and info structures, with the decoder's size limits.
  static void init_png(png_struct_def*& png, png_info_def*& info);
  // The largest block libpng, or zlib for the check of the image data,
  // asked for during this thread's last load (the bitmap is allocated
  // apart, with operator new).
  static size_t get_largest_libpng_request();
  static void destroy(png_struct_def* png, png_info_def* info);

 private:
  static void decode(png_struct_def* png, png_info_def* info, Bitmap& out, const MemorySource* source, FILE* file,
                     uint64_t file_size);
};

}  // namespace nuv::ulix
