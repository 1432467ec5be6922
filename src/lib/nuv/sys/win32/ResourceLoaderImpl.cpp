/*
 * Copies a named RCDATA resource of the running program's executable into a byte vector. It
 * returns false when the resource is missing, empty, or cannot be loaded or locked, leaving `data`
 * untouched.
 */
#include "nuv/sys/win32/ResourceLoaderImpl.h"

#include <windows.h>

namespace nuv::sys {

bool ResourceLoaderImpl::load(const std::string& name, std::vector<unsigned char>& data) const {
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, name.c_str(), RT_RCDATA);
  if (!found) return false;
  HGLOBAL loaded = LoadResource(module, found);
  if (!loaded) return false;
  const DWORD size = SizeofResource(module, found);
  if (size == 0) return false;
  const auto* bytes = static_cast<const unsigned char*>(LockResource(loaded));
  if (!bytes) return false;
  data.assign(bytes, bytes + size);
  return true;
}

}  // namespace nuv::sys
