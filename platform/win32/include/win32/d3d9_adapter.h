// What the software Direct3D 9 adapter is set to report and the records
// of its calls and frames: the settings the device reads and what its
// recorder keeps (set and read through win32/seams.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace win32::d3d9 {

// The device's one rounding rule: the nearest integer to a·b/255 for 8-bit a
// and b, as texture modulation and blending compute every product.
constexpr uint32_t mul8(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }

// The adapter's texture capabilities (win32_testing_d3d9.h says what each
// profile reports).
enum class CapsProfile { kFullNonPow2, kConditionalNonPow2, kPow2Only };

// What GetAdapterIdentifier answers (texts are truncated to their fields).
struct AdapterIdentity {
  std::string driver = "velbrin_sw.dll";
  std::string description = "Velbrin software rasteriser";
  std::string device_name = "\\\\.\\DISPLAY1";
  uint64_t driver_version = 0x0001000600000000ull;
  uint32_t vendor_id = 0;
  uint32_t device_id = 0;
  uint32_t subsys_id = 0;
  uint32_t revision = 0;
};

// Calls that an injected result may replace.
enum class Call { kCreateDevice, kReset, kCreateTexture, kLockRect, kPresent, kGetRenderTargetData, kUpdateSurface };

// A recorded call: the method, its arguments as numbers and its result
// (win32_testing_d3d9.h says how each is recorded).
struct RecordedCall {
  std::string method;
  std::vector<uint64_t> args;
  int32_t result = 0;
  std::vector<uint8_t> data;
  // "SetRenderState(19, 2) = 0x0"
  std::string text() const {
    std::string s = method + "(";
    for (size_t i = 0; i < args.size(); ++i) {
      if (i) s += ", ";
      s += std::to_string(args[i]);
    }
    char r[24];
    std::snprintf(r, sizeof r, ") = 0x%X", static_cast<unsigned>(result));
    return s + r;
  }
};

// The last frame a device presented into a window, and how many presents
// that window received.
struct Frame {
  uint64_t presents = 0;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // B, G, R, A bytes, rows top to bottom
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

}  // namespace win32::d3d9
