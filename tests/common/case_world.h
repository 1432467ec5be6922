// Where the world of one case is made: below the program's own world (the
// one VELBRIN_WORLD names as the case starts), which goes however the
// program ends, a stop by a signal included (test_main.cpp); else, in a
// program without one, in the temporary folder.
//
//   const std::string world = testsupport::make_case_world("velbrin-case-");  // "" when none could be made
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace testsupport {

inline std::string make_case_world(const std::string& prefix) {
  const char* program_world = getenv("VELBRIN_WORLD");
  const std::filesystem::path below =
      program_world != nullptr && *program_world != '\0' ? std::filesystem::path(program_world)
                                                         : std::filesystem::temp_directory_path();
  std::string pattern = (below / (prefix + "XXXXXX")).string();
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

}  // namespace testsupport
