// Folders a test makes outside the program's world (in the temporary
// folder, where another user may reach them) go with the world however the
// program ends, a stop by a signal or ctest's kill included: the test still
// removes them as it ends, this is the backstop. The test main's keeper
// (test_main.cpp) removes them; in a program without one, naming them does
// nothing.
//
//   testsupport::remove_when_the_program_ends(folder);  // as it is made
#pragma once

#include <filesystem>

namespace testsupport {

void remove_when_the_program_ends(const std::filesystem::path& folder);

// The test main's keeper, which reads the names sent on this socket.
void name_folders_to(int keeper);

}  // namespace testsupport
