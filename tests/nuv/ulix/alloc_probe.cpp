/*
 * Replaces the program's global operator new and delete with malloc and free. While an AllocProbe
 * is alive, it also records the largest single request. The constructor resets the maximum and
 * starts watching, the destructor stops, and largest() reads the value, which persists after
 * watching ends.
 */
#include "alloc_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};

void* allocate(size_t size) {
  if (g_watching.load(std::memory_order_relaxed)) {
    size_t seen = g_largest.load(std::memory_order_relaxed);
    // compare_exchange_weak reloads seen when it fails, so the loop retries until size is stored
    // or another thread has stored something at least as large.
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
  }
  // A zero-byte request asks malloc for one byte, so that only a real failure throws
  // std::bad_alloc.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace ulix_test {

AllocProbe::AllocProbe() {
  g_largest.store(0);
  g_watching.store(true);
}

AllocProbe::~AllocProbe() { g_watching.store(false); }

size_t AllocProbe::largest() const { return g_largest.load(); }

}  // namespace ulix_test
