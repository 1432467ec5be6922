// The table of files embedded into one module at build time (written by the
// build's resource step; read by FindResource and friends).
#pragma once

#include <cstddef>

struct VelbrinResource {
  const char* type;  // upper case; integer identifiers as "#n"
  const char* name;  // upper case; integer identifiers as "#n"
  const unsigned char* begin;
  const unsigned char* end;  // one past the last byte; a zero byte follows
};

extern "C" __attribute__((visibility("hidden"))) const VelbrinResource* velbrin_module_resources(size_t* count);
