// PNG files of pictures as windows show them (library win32_png): written as
// 8-bit RGB, read back from any PNG the system's PNG library understands.
// What a program saves of its windows (the installer's page pictures, the
// test host's editor) goes through here.
#pragma once

#include <string>

#include "win32/image.h"

namespace win32 {

// False, with the reason in *error_ptr when given, for an empty or
// inconsistent picture or a file that cannot be written.
bool write_png(const std::string& path, const Image& picture, std::string* error_ptr = nullptr);
bool read_png(const std::string& path, Image& picture, std::string* error_ptr = nullptr);

}  // namespace win32
