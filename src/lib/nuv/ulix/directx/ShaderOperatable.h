// A value of the fragment program builder whose operations each append one
// instruction to the manager's program text ("MOV", "ADD", "MUL", "SIN",
// "COS", "TEX").
//
//   result.assign(color);          // MOV result.color, fragment.color;
#pragma once

#include "nuv/ulix/directx/ShaderTexture.h"
#include "nuv/ulix/directx/ShaderVar.h"

namespace nuv::ulix {

class ShaderOperatable : public ShaderVar {
 public:
  explicit ShaderOperatable(std::string name) : ShaderVar(std::move(name)) {}

  void assign(const ShaderVar& value);
  void add(const ShaderVar& value);
  void add(float number);
  void mul(const ShaderVar& value);
  void mul(float number);
  void sin(const ShaderVar& value);
  void cos(const ShaderVar& value);
  void sample(const ShaderTexture& texture, const ShaderVar& coordinate);
};

}  // namespace nuv::ulix
