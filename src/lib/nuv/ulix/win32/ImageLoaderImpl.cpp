#include "nuv/ulix/win32/ImageLoaderImpl.h"

#include <windows.h>

#include <exception>

#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/PngLoader.h"
#include "nuv/ulix/win32/ApplicationImpl.h"

namespace nuv::ulix {

namespace {

// The decoder throws on a corrupt stream or an oversized image; the loader
// answers false and the bitmap stays as it was.
template <typename Decode>
bool decode_safely(Bitmap& out, bool premultiply, Decode decode) {
  bool decoded = false;
  try {
    decoded = decode();
  } catch (const std::exception&) {
    return false;
  }
  if (decoded && premultiply) out.premultiply();
  return decoded;
}

}  // namespace

bool ImageLoaderImpl::load_resource(Bitmap& out, const std::string& name, bool premultiply) {
  // The application's module; none until it is given, which is the program's.
  HMODULE module = ApplicationImpl::use_instance().get_hinstance();
  HRSRC info = FindResourceA(module, name.c_str(), RT_RCDATA);
  if (!info) return false;
  HGLOBAL handle = LoadResource(module, info);
  const DWORD size = SizeofResource(module, info);
  const void* data = handle ? LockResource(handle) : nullptr;
  if (!data) return false;
  return decode_safely(out, premultiply, [&] { return PngLoader::load_from_memory(out, data, size); });
}

bool ImageLoaderImpl::load_file(Bitmap& out, const std::string& path, bool premultiply) {
  return decode_safely(out, premultiply, [&] { return PngLoader::load_from_file(out, path); });
}

bool ImageLoaderImpl::load_memory(Bitmap& out, const void* data, int length, bool premultiply) {
  if (length < 0) return false;
  return decode_safely(out, premultiply,
                       [&] { return PngLoader::load_from_memory(out, data, static_cast<unsigned>(length)); });
}

}  // namespace nuv::ulix
