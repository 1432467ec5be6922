// Compares a buffer with a golden PNG committed beside the tests.
//
// VELBRIN_UPDATE_GOLDEN=1 rewrites the goldens from what the test drew (look
// at each new one before committing it). On a mismatch the actual picture and
// a difference picture (changed pixels white on black) go to the build
// folder's pengui_golden/, and the test fails.
#pragma once

#include <string>

#include "pengui/RenderingBufferMemory.h"

namespace pengui::test {

// An empty result when the buffer matches golden/<name>.png, else why not.
std::string compare_golden(const std::string& name, RenderingBufferMemory& buffer);

// Writes the buffer as a PNG (red, green, blue from bytes 2, 1, 0).
bool write_png(const std::string& path, RenderingBufferMemory& buffer);

}  // namespace pengui::test
