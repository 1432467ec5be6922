/*
 * Forwards each load to the platform implementation's single instance, trying sources in a fixed
 * order and stopping at the first that fills the bitmap.
 */
#include "nuv/ulix/ImageLoader.h"

#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/win32/ImageLoaderImpl.h"

namespace nuv::ulix {

bool ImageLoader::load(Bitmap& out, const std::string& name, bool premultiply) {
  ImageLoaderImpl& impl = ImageLoaderImpl::use_instance();
  if (impl.load_resource(out, name, premultiply)) return true;
  if (impl.load_file(out, name, premultiply)) return true;
  // Folders are tried in the order they were added; with none added, only the resource and the
  // bare name are tried.
  for (const std::string& folder : _search_folders) {
    if (impl.load_file(out, folder + name, premultiply)) return true;
  }
  return false;
}

bool ImageLoader::load_from_memory(Bitmap& out, const void* data, int length, bool premultiply) {
  return ImageLoaderImpl::use_instance().load_memory(out, data, length, premultiply);
}

void ImageLoader::add_search_folder(const std::string& folder) { _search_folders.push_back(folder); }

}  // namespace nuv::ulix
