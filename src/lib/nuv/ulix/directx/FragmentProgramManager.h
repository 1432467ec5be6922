// Fragment programs written as expressions: each operation on a shader value
// appends one instruction to a program text in the ARB fragment program
// assembly language. One process-wide manager holds the text and the counter
// of temporaries, which goes on across builds.
//
//   std::string text = FragmentProgramManager::use_instance().build(
//       [](ShaderFloat4& result, ShaderFloat4& color, ShaderTexture&, ShaderFloat4&, ShaderFloat4&) {
//         result.assign(color);
//       });
//   // "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND"
//
// No program text reaches the device in this system.
#pragma once

#include <functional>
#include <string>

#include "nuv/util/SingletonBase.h"

namespace nuv::ulix {

class ShaderFloat4;
class ShaderTexture;

class FragmentProgramManager : public util::SingletonBase<FragmentProgramManager> {
 public:
  using Callback = std::function<void(ShaderFloat4& result, ShaderFloat4& color, ShaderTexture& texture,
                                      ShaderFloat4& tex_coord, ShaderFloat4& param)>;

  ~FragmentProgramManager() override = default;

  std::string build(const Callback& callback);

  // One instruction line, formatted into 257 bytes (longer lines are cut).
  template <class... Args>
  void append(const char* format, const Args&... args);
  // The next temporary's number.
  int take_temporary() { return _temporaries++; }

 private:
  friend class util::SingletonBase<FragmentProgramManager>;
  FragmentProgramManager() = default;

  std::string _text;
  int _temporaries = 0;
};

}  // namespace nuv::ulix

#include "nuv/txt/out/PrintNa.h"

namespace nuv::ulix {

template <class... Args>
void FragmentProgramManager::append(const char* format, const Args&... args) {
  char line[257];
  line[0] = '\0';
  nuv::txt::out::PrintNa out(line, int(sizeof(line)) - 1);
  out.print(format);
  (out.arg(args), ...);
  _text += line;
}

}  // namespace nuv::ulix
