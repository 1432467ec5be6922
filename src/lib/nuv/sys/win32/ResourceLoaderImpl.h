// The Windows side of ResourceLoader: RCDATA resources of the program's own
// module.
#pragma once

#include <string>
#include <vector>

namespace nuv::sys {

class ResourceLoaderImpl {
 public:
  virtual ~ResourceLoaderImpl() = default;
  bool load(const std::string& name, std::vector<unsigned char>& data) const;
};

}  // namespace nuv::sys
