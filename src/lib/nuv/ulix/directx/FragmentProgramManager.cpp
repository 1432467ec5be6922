/*
 * Turns a callback into ARB fragment program text. build resets the manager's text to the header
 * and hands the callback five named values: the output colour, the incoming colour, texture unit
 * 0, its coordinates and the first local parameter. It then closes the text with END. Each
 * ShaderOperatable operation formats one instruction line through the process-wide manager, so
 * lines appear in the order the callback calls them. A ShaderFloat4 made without a name takes the
 * next number from the manager's counter and declares itself where it is made.
 */
#include "nuv/ulix/directx/FragmentProgramManager.h"

#include "nuv/ulix/directx/DirectXEngine.h"
#include "nuv/ulix/directx/ShaderFloat4.h"
#include "nuv/ulix/directx/ShaderOperatable.h"
#include "nuv/ulix/directx/ShaderTexture.h"

namespace nuv::ulix {

std::string FragmentProgramManager::build(const Callback& callback) {
  // Assigning rather than appending drops the previous build's text. The temporary counter is not
  // reset, so a second build's first temporary is numbered after the last one of the first.
  _text = "!!ARBfp1.0\n";
  ShaderFloat4 result("result.color");
  ShaderFloat4 color("fragment.color");
  ShaderTexture texture("texture[0]");
  ShaderFloat4 tex_coord("fragment.texcoord[0]");
  ShaderFloat4 param("program.local[0]");
  // An empty callback gives a program of only the header and END.
  if (callback) callback(result, color, texture, tex_coord, param);
  _text += "END";
  return _text;
}

namespace {
FragmentProgramManager& manager() { return FragmentProgramManager::use_instance(); }
}  // namespace

void ShaderOperatable::assign(const ShaderVar& value) {
  manager().append("MOV %1%, %2%;\n", get_name().c_str(), value.get_name().c_str());
}

void ShaderOperatable::add(const ShaderVar& value) {
  manager().append("ADD %1%, %2%, %3%;\n", get_name().c_str(), get_name().c_str(), value.get_name().c_str());
}

void ShaderOperatable::add(float number) {
  manager().append("ADD %1%, %2%, %3%;\n", get_name().c_str(), get_name().c_str(), double(number));
}

void ShaderOperatable::mul(const ShaderVar& value) {
  manager().append("MUL %1%, %2%, %3%;\n", get_name().c_str(), get_name().c_str(), value.get_name().c_str());
}

void ShaderOperatable::mul(float number) {
  manager().append("MUL %1%, %2%, %3%;\n", get_name().c_str(), get_name().c_str(), double(number));
}

void ShaderOperatable::sin(const ShaderVar& value) {
  manager().append("SIN %1%, %2%;\n", get_name().c_str(), value.get_name().c_str());
}

void ShaderOperatable::cos(const ShaderVar& value) {
  manager().append("COS %1%, %2%;\n", get_name().c_str(), value.get_name().c_str());
}

// The operands go in the order destination, coordinate, texture, and the target is always 2D.
void ShaderOperatable::sample(const ShaderTexture& texture, const ShaderVar& coordinate) {
  manager().append("TEX %1%, %2%, %3%, 2D;\n", get_name().c_str(), coordinate.get_name().c_str(),
                   texture.get_name().c_str());
}

std::string ShaderFloat4::make_temporary() {
  char name[32];
  name[0] = '\0';
  // name[0] is cleared first so the buffer reads as an empty string even if nothing is printed;
  // the writer is given one byte less than the buffer.
  nuv::txt::out::PrintNa out(name, int(sizeof(name)) - 1);
  out.print("tmp%1%").arg(manager().take_temporary());
  // The TEMP line is appended when the value is made, so it comes before any instruction that uses
  // it. The first temporary of a process prints as "TEMP tmp0;".
  manager().append("TEMP %1%;\n", static_cast<const char*>(name));
  return name;
}

// Delegating makes and declares the temporary name before the components are built from it.
ShaderFloat4::ShaderFloat4() : ShaderFloat4(make_temporary()) {}

// Each component is a separate value named by suffix: tmp0 gives tmp0.r through tmp0.y. None of
// them declares anything.
ShaderFloat4::ShaderFloat4(std::string name)
    : ShaderOperatable(name),
      r(name + ".r"),
      g(name + ".g"),
      b(name + ".b"),
      a(name + ".a"),
      x(name + ".x"),
      y(name + ".y") {}

std::string DirectXEngine::build_fragment_program(const FragmentCallback& callback) {
  return FragmentProgramManager::use_instance().build(callback);
}

}  // namespace nuv::ulix
