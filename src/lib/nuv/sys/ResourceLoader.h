// Reads a data resource (RCDATA) of the program by name into memory; names
// are matched without regard to case, as Windows does. One process-wide
// instance, made on first use.
//
//   std::vector<unsigned char> script;
//   if (nuv::sys::ResourceLoader::use_instance().load("bootstrap.js", script)) { ... }
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "nuv/util/SingletonBase.h"

namespace nuv::sys {

class ResourceLoaderImpl;

class ResourceLoader : public util::SingletonBase<ResourceLoader> {
 public:
  ~ResourceLoader() override;

  // True with the resource's bytes in `data`; false (nothing logged, `data`
  // unchanged) when it is missing or empty. Any thread may call it.
  bool load(const std::string& name, std::vector<unsigned char>& data) const;

 private:
  friend class util::SingletonBase<ResourceLoader>;
  ResourceLoader();

  std::unique_ptr<ResourceLoaderImpl> _impl_aptr;
};

}  // namespace nuv::sys
