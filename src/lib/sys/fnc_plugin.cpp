/*
 * Keeps the library's module handle in one file-local variable that resource lookups use, and
 * wraps the system's tick counter, resource loading and error-message formatting.
 */
#include "sys/fnc_plugin.h"

namespace sys {

namespace {
// This stays null until set_module_handle runs; FindResourceA with a null handle searches the
// executable of the process instead.
HMODULE g_module = nullptr;
}

HMODULE get_module_handle() { return g_module; }

void set_module_handle(HMODULE module) { g_module = module; }

// A 64-bit tick: the 32-bit one jumps back after 49.7 days of uptime, which
// would stop every editor timer and the parameter priority's hold.
double get_time_s() { return static_cast<double>(GetTickCount64()) * 0.001; }

const void* get_resource(const char* type_ptr, const char* name_ptr, DWORD* size_ptr) {
  if (size_ptr) *size_ptr = 0;
  HRSRC found = FindResourceA(g_module, name_ptr, type_ptr);
  HGLOBAL loaded = found ? LoadResource(g_module, found) : nullptr;
  const void* data_ptr = loaded ? LockResource(loaded) : nullptr;
  // A failure in any of the three steps ends here, and size_ptr was already set to 0 at the top.
  if (!data_ptr) {
    OutputDebugStringA("sys::get_resource: Error: couldn't load ressource. Name : ");
    OutputDebugStringA(name_ptr);
    OutputDebugStringA(", Type : ");
    OutputDebugStringA(type_ptr);
    OutputDebugStringA("\n");
    return nullptr;
  }
  if (size_ptr) *size_ptr = SizeofResource(g_module, found);
  return data_ptr;
}

void print_error_text(char* buf_ptr, DWORD code) {
  if (!buf_ptr) return;
  buf_ptr[0] = '\0';
  const DWORD len = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                   MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buf_ptr, 4095, nullptr);
  // FormatMessageA returns 0 when it fails, which leaves the empty text written above.
  buf_ptr[len < 4095 ? len : 4095] = '\0';
  OutputDebugStringA(buf_ptr);
}

}  // namespace sys
