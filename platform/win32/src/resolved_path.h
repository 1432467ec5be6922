// Where an open folder is now, as the system names it: one reading of a
// descriptor's resolved path for every part of the stand-in that asks.
#pragma once

#include <string>

namespace win32 {

// The absolute path of the folder `fd` holds (any descriptor, O_PATH too),
// or "" where the system cannot tell it: the folder was removed since it
// was opened, the answer was cut short, or it is no path from the root (a
// folder outside this process's root). A folder whose own name ends in
// " (deleted)" is named as it is: only a removed one is refused.
std::string resolved_path_of(int fd);

}  // namespace win32
