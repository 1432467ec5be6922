// The global allocation functions, every form of them (a service with
// over-aligned members is made by the aligned ones), on malloc and free, for
// a test program that must see each release of memory: its libraries' too,
// since the program's functions are the ones a library it loads binds to.
// The program defines what becomes of memory given back, null included:
//
//   void testsupport::release(void* p) noexcept { ...; std::free(p); }
//
// This defines the replaceable operators themselves, so exactly one
// translation unit of a program includes it.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace testsupport {

// The program's own: given every pointer that a form of delete is given.
void release(void* p) noexcept;

namespace watched_releases_detail {

inline void* allocate(size_t size, size_t alignment) noexcept {
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

inline void* allocate_or_throw(size_t size, size_t alignment) {
  if (void* p = allocate(size, alignment)) return p;
  throw std::bad_alloc();
}

}  // namespace watched_releases_detail
}  // namespace testsupport

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) { return testsupport::watched_releases_detail::allocate_or_throw(size, 0); }
void* operator new[](size_t size) { return testsupport::watched_releases_detail::allocate_or_throw(size, 0); }
void* operator new(size_t size, std::align_val_t a) {
  return testsupport::watched_releases_detail::allocate_or_throw(size, size_t(a));
}
void* operator new[](size_t size, std::align_val_t a) {
  return testsupport::watched_releases_detail::allocate_or_throw(size, size_t(a));
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return testsupport::watched_releases_detail::allocate(size, 0);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return testsupport::watched_releases_detail::allocate(size, 0);
}
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return testsupport::watched_releases_detail::allocate(size, size_t(a));
}
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return testsupport::watched_releases_detail::allocate(size, size_t(a));
}
void operator delete(void* p) noexcept { testsupport::release(p); }
void operator delete[](void* p) noexcept { testsupport::release(p); }
void operator delete(void* p, size_t) noexcept { testsupport::release(p); }
void operator delete[](void* p, size_t) noexcept { testsupport::release(p); }
void operator delete(void* p, std::align_val_t) noexcept { testsupport::release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { testsupport::release(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { testsupport::release(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { testsupport::release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { testsupport::release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { testsupport::release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { testsupport::release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { testsupport::release(p); }
#pragma GCC diagnostic pop
