// A four-component value of the fragment program builder with its component
// views ".r", ".g", ".b", ".a", ".x", ".y". Made without a name, it is a new
// temporary "tmpN" declared in the program text.
#pragma once

#include <string>

#include "nuv/ulix/directx/ShaderOperatable.h"

namespace nuv::ulix {

class ShaderFloat4 : public ShaderOperatable {
 public:
  ShaderFloat4();
  explicit ShaderFloat4(std::string name);

  ShaderOperatable r;
  ShaderOperatable g;
  ShaderOperatable b;
  ShaderOperatable a;
  ShaderOperatable x;
  ShaderOperatable y;

 private:
  static std::string make_temporary();
};

}  // namespace nuv::ulix
