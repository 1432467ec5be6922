/*
 * Replaces every global form of operator new and delete so that each allocation adds one to a
 * process-wide atomic counter before taking memory from malloc, and each release hands its pointer
 * to free. A test reads allocation_count before and after a path and compares the two numbers.
 */
#include "counting_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Relaxed increments are enough, since only the running total is read and no ordering with other
// memory is needed.
std::atomic<long> g_allocations{0};
}  // namespace

// Replacements of the global allocation functions (malloc below, so free is
// the matching release).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // A zero-byte request asks malloc for one byte, so a non-null pointer comes back; a null from
  // malloc throws, as the throwing forms must.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace testsupport {

long allocation_count() { return g_allocations.load(); }

}  // namespace testsupport
