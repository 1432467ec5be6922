// The real-time probe's hooks: the C library's allocation and lock functions,
// replaced for the whole test program, count the calls made while the probe
// watches the calling thread (the plug-in's processReplacing). The program
// exports them, so a plug-in library loaded later binds to them too.
// Sanitizer builds keep the runtimes' own functions and count nothing.
#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>
#include <stddef.h>

#include "VstHost.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VSTHOST_RT_HOOKS 0
#else
#define VSTHOST_RT_HOOKS 1
#endif

namespace vsthost {

bool rt_hooks_active() { return VSTHOST_RT_HOOKS != 0; }

}  // namespace vsthost

#if VSTHOST_RT_HOOKS

namespace {

inline void on_alloc() {
  if (vsthost::rt_probe::is_watching()) vsthost::rt_probe::note_alloc();
}

inline void on_lock() {
  if (vsthost::rt_probe::is_watching()) vsthost::rt_probe::note_lock();
}

// The next definition of a function (the C library's), found at first use.
template <class F>
F next_fn(F& cache, const char* name) {
  if (!cache) cache = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
  return cache;
}

}  // namespace

extern "C" {

void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t size) {
  on_alloc();
  return __libc_malloc(size);
}

void* calloc(size_t nbr, size_t size) {
  on_alloc();
  return __libc_calloc(nbr, size);
}

void* realloc(void* ptr, size_t size) {
  on_alloc();
  return __libc_realloc(ptr, size);
}

void free(void* ptr) {
  if (ptr) on_alloc();
  __libc_free(ptr);
}

void* memalign(size_t align, size_t size) {
  on_alloc();
  return __libc_memalign(align, size);
}

void* aligned_alloc(size_t align, size_t size) {
  on_alloc();
  return __libc_memalign(align, size);
}

int posix_memalign(void** ptr_ptr, size_t align, size_t size) {
  on_alloc();
  *ptr_ptr = __libc_memalign(align, size);
  return *ptr_ptr ? 0 : 12;  // ENOMEM
}

int pthread_mutex_lock(pthread_mutex_t* mutex) {
  static int (*real)(pthread_mutex_t*) = nullptr;
  on_lock();
  return next_fn(real, "pthread_mutex_lock")(mutex);
}

int pthread_mutex_trylock(pthread_mutex_t* mutex) {
  static int (*real)(pthread_mutex_t*) = nullptr;
  on_lock();
  return next_fn(real, "pthread_mutex_trylock")(mutex);
}

int pthread_rwlock_rdlock(pthread_rwlock_t* lock) {
  static int (*real)(pthread_rwlock_t*) = nullptr;
  on_lock();
  return next_fn(real, "pthread_rwlock_rdlock")(lock);
}

int pthread_rwlock_wrlock(pthread_rwlock_t* lock) {
  static int (*real)(pthread_rwlock_t*) = nullptr;
  on_lock();
  return next_fn(real, "pthread_rwlock_wrlock")(lock);
}

int sem_wait(sem_t* sem) {
  static int (*real)(sem_t*) = nullptr;
  on_lock();
  return next_fn(real, "sem_wait")(sem);
}

}  // extern "C"

#endif  // VSTHOST_RT_HOOKS
