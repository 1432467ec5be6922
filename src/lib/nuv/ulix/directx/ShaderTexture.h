// A texture of the fragment program builder, such as "texture[0]".
#pragma once

#include "nuv/ulix/directx/ShaderVar.h"

namespace nuv::ulix {

class ShaderTexture : public ShaderVar {
 public:
  explicit ShaderTexture(std::string name) : ShaderVar(std::move(name)) {}
};

}  // namespace nuv::ulix
