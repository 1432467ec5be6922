// The install page as a run pictured it: how far its progress bar reaches,
// read from the picture's pixels against the page's background, and whether
// that is the install's first progress.
#pragma once

#include <filesystem>
#include <string>

namespace installer_e2e {

// The columns the bar covers from its left end (its end caps alone: 4), or
// -1 with `why`.
int progress_bar_width(const std::filesystem::path& install_page, std::string& why);

// What is wrong with the picture as the page at the install's first
// progress (empty when nothing is): the bar past its end caps and short of
// where the install's next progress would put it.
std::string first_progress_fault(const std::filesystem::path& install_page);

}  // namespace installer_e2e
