// The plug-in library's own module handle, clock and embedded resources.
#pragma once

#include <windows.h>

namespace sys {

// The library's module handle, stored once when the library is loaded.
HMODULE get_module_handle();
void set_module_handle(HMODULE module);

// Seconds since the system started, from the system's 64-bit millisecond
// tick (it does not wrap).
double get_time_s();

// The bytes of the library's resource of that type and name (compared without
// regard to case), or null with a message on the debugger output. The size,
// when wanted, goes to size_ptr.
const void* get_resource(const char* type_ptr, const char* name_ptr, DWORD* size_ptr = nullptr);

// The system's message text for a Windows error code into buf_ptr (at least
// 4096 bytes; at most 4095 characters, terminated), also sent to the debugger
// output.
void print_error_text(char* buf_ptr, DWORD code);

}  // namespace sys
