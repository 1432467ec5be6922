// A zero-terminated copy in a heap buffer of exactly its size, so that a
// read past the terminator is caught by the address sanitizer.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

template <class C>
std::unique_ptr<C[]> exact_copy(const std::basic_string<C>& s) {
  std::unique_ptr<C[]> p(new C[s.size() + 1]);
  std::copy(s.begin(), s.end(), p.get());
  p[s.size()] = 0;
  return p;
}
