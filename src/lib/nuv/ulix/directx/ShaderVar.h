// The values of the fragment program builder (see FragmentProgramManager):
// a named value, a texture, a value with instruction-emitting operations,
// and a four-component value with its component views.
#pragma once

#include <string>

namespace nuv::ulix {

class ShaderVar {
 public:
  explicit ShaderVar(std::string name) : _name(std::move(name)) {}
  virtual ~ShaderVar() = default;

  const std::string& get_name() const { return _name; }

 private:
  std::string _name;
};

class ShaderTexture : public ShaderVar {
 public:
  explicit ShaderTexture(std::string name) : ShaderVar(std::move(name)) {}
};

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

class ShaderFloat4 : public ShaderOperatable {
 public:
  // A new temporary "tmpN", declared in the program text.
  ShaderFloat4();
  // A named value; nothing is appended.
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
