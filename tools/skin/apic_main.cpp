// velbrin_apic: encodes one skin picture (PNG) as its APIC resource.
//
//   velbrin_apic --kind K --bits B --marker M --size WxH <in.png> <out.apic>
//
// A picture that cannot be encoded stops the build: the message names the
// file and the reason, and no output is left behind.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ApicEncoder.h"

namespace {

int fail(const std::string& file, const std::string& reason) {
  std::fprintf(stderr, "velbrin_apic: error: %s: %s\n", file.c_str(), reason.c_str());
  return 1;
}

bool parse_int(const char* text, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < -1000000 || v > 1000000) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  apic::Spec spec;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--kind" && has_value && parse_int(argv[i + 1], spec.kind)) {
      ++i;
    } else if (arg == "--bits" && has_value && parse_int(argv[i + 1], spec.bits)) {
      ++i;
    } else if (arg == "--marker" && has_value && parse_int(argv[i + 1], spec.marker)) {
      ++i;
    } else if (arg == "--size" && has_value &&
               std::sscanf(argv[i + 1], "%dx%d", &spec.width, &spec.height) == 2) {
      ++i;
    } else if (arg.rfind("--", 0) != 0) {
      files.push_back(arg);
    } else {
      std::fprintf(stderr, "velbrin_apic: unknown or incomplete option %s\n", arg.c_str());
      return 2;
    }
  }
  if (files.size() != 2) {
    std::fprintf(stderr, "usage: velbrin_apic --kind K --bits B --marker M --size WxH <in.png> <out.apic>\n");
    return 2;
  }
  const std::string& in = files[0];
  const std::string& out = files[1];
  std::remove(out.c_str());

  std::ifstream f(in, std::ios::binary);
  if (!f) return fail(in, "cannot be opened");
  std::vector<uint8_t> png((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) return fail(in, "cannot be read");

  std::vector<uint8_t> apic;
  std::string reason;
  if (!apic::encode(png, spec, apic, reason)) return fail(in, reason);

  // Written beside the target and renamed over it, so a failed write never
  // leaves a partial resource for the next build to embed.
  const std::string tmp = out + ".tmp";
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(apic.data()), static_cast<std::streamsize>(apic.size()));
    if (!o.flush()) {
      std::remove(tmp.c_str());
      return fail(out, "cannot be written");
    }
  }
  if (std::rename(tmp.c_str(), out.c_str()) != 0) {
    std::remove(tmp.c_str());
    return fail(out, "cannot be written");
  }
  return 0;
}
