/*
 * Forwards load to a Win32 ResourceLoaderImpl made in the constructor and destroyed with the
 * loader through the unique_ptr.
 */
#include "nuv/sys/ResourceLoader.h"

#include "nuv/sys/win32/ResourceLoaderImpl.h"

namespace nuv::sys {

ResourceLoader::ResourceLoader() : _impl_aptr(new ResourceLoaderImpl) {}

ResourceLoader::~ResourceLoader() = default;

bool ResourceLoader::load(const std::string& name, std::vector<unsigned char>& data) const {
  return _impl_aptr->load(name, data);
}

}  // namespace nuv::sys
