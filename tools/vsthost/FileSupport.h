// Small pieces the host's file readers and writers share: a FILE* owner that
// closes on every way out, and the error report that answers false.
#pragma once

#include <cstdio>
#include <string>

namespace vsthost {

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};

// Puts the text where the caller asked for it (if it did); always false.
inline bool fail(std::string* error_ptr, const std::string& text) {
  if (error_ptr) *error_ptr = text;
  return false;
}

}  // namespace vsthost
