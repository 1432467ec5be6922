// A named value of the fragment program builder (see
// FragmentProgramManager): the text that instructions print for it.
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

}  // namespace nuv::ulix
