// Internal helpers shared by the stand-in's sources.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "windows.h"

namespace win32 {

// True when a failure was injected for `function`: the last error is then set
// and the caller answers its failure value.
bool injected_failure(const char* function);

// Maps errno to the Windows error number a Windows call would report.
DWORD error_from_errno(int err);
inline void set_error_from_errno(int err) { SetLastError(error_from_errno(err)); }

// The emulated world's folder (the variable VELBRIN_WORLD names it), empty
// when the program runs in the user's own.
std::string world_folder();

// Monotonic milliseconds including the test offset.
int64_t now_ms();

// Path text between the Windows form and the host's: "Z:" is "/", other
// drive letters through the drive table, '\' and '/' both separate.
std::string to_host_path(std::string_view windows_path);
std::string to_windows_path(std::string_view host_path);

// Whether a host path a user gave (a chooser's answer, a typed folder, the
// module's own file) can be taken into the Windows form: only one that the
// form carries back to the same path, or it would stand for another file.
// A '\' in a name would separate there; a name that is not UTF-8 would
// become another name (narrow texts are UTF-8).
enum class HostPathFault { kNone, kNotUtf8, kBackslash, kChanged };
HostPathFault fault_of_host_path(std::string_view host_path);
// A folder as the user typed it with a leading "~/" (or "~" alone) made the
// home folder, outside the emulated world, as a shell reads it; any other
// text as it is.
std::string expand_home(const std::string& typed);

// Whether the calling thread is in a COM apartment (CoCreateInstance needs one).
bool com_initialised_on_this_thread();
// Whether OleInitialize holds on the calling thread (drag and drop needs it).
bool ole_initialised_on_this_thread();

// UTF-8 <-> UTF-16 without failure (invalid input becomes U+FFFD).
std::u16string utf8_to_utf16(std::string_view text);
std::string utf16_to_utf8(std::u16string_view text);
std::u16string_view wide_view(LPCWSTR text);

// Narrow (A) texts, in the stand-in's ANSI code page (UTF-8, see
// codepage.cpp): every A function converts through these, so that a narrow
// string means the same in all of them. Invalid sequences become U+FFFD.
std::u16string ansi_to_wide(std::string_view text);
std::string wide_to_ansi(std::u16string_view text);
// The UTF-8 form in which the stand-in keeps and shows a narrow text.
std::string ansi_to_utf8(std::string_view text);
// Whether a narrow text is well formed throughout; a narrow file name that is
// not names no file and is refused rather than read with U+FFFD in it.
bool is_valid_ansi(std::string_view text);

}  // namespace win32
