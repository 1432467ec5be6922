#include "install_page.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "PngFile.h"
#include "installer_world.h"

namespace installer_e2e {

namespace {

// The install page's bar, where the script puts it, and its skin's borders.
constexpr int kBarX = 75, kBarY = 206, kBarWidth = 350, kBarHeight = 11;
constexpr int kEndCaps = 4;

// The install writes in chunks of 256 KiB and weighs each file as its size
// plus 10,000, and tells its progress after each chunk and each file.
constexpr double kChunk = 0x40000;
constexpr double kExtraWeight = 10000;

bool differs(uint32_t a, uint32_t b) {
  // The glow leaves the bar at half its opacity at the least, far from the
  // background; texture filtering one step off is not the bar.
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8) return true;
  return false;
}

}  // namespace

int progress_bar_width(const std::filesystem::path& install_page, std::string& why) {
  vsthost::Picture shown, back;
  if (!vsthost::read_png(install_page.string(), shown, &why)) return -1;
  if (!vsthost::read_png(PINST_SKIN_DIR "/NUV.INSTALL.BACK.PNG", back, &why)) return -1;
  if (shown.width < kBarX + kBarWidth || shown.height < kBarY + kBarHeight || back.width < shown.width ||
      back.height < shown.height) {
    why = install_page.string() + " is smaller than the page";
    return -1;
  }
  // The bar grows from its left end: its width ends at the first column
  // where it shows nowhere.
  int width = 0;
  for (int x = kBarX; x < kBarX + kBarWidth; ++x) {
    bool shows = false;
    for (int y = kBarY; y < kBarY + kBarHeight && !shows; ++y) shows = differs(shown.at(x, y), back.at(x, y));
    if (!shows) break;
    ++width;
  }
  return width;
}

std::string first_progress_fault(const std::filesystem::path& install_page) {
  std::string why;
  const int width = progress_bar_width(install_page, why);
  if (width < 0) return why;
  double total = 0;
  double first = 0;   // the first progress: the first chunk of the plug-in, which the script installs first
  double second = 0;  // the next: its second chunk, or the next file's whole weight after it
  double lightest = 0;
  for (const Target& t : targets()) {
    const double size = static_cast<double>(t.new_bytes.size());
    const double weight = size + kExtraWeight;
    total += weight;
    if (!t.is_plugin && (lightest == 0 || weight < lightest)) lightest = weight;
    if (t.is_plugin && size > 0) {
      first = weight * std::min(kChunk, size) / size;
      second = size > kChunk ? weight * std::min(2 * kChunk, size) / size : 0;
    }
  }
  if (second == 0) second = first + lightest;
  // Only a later progress is a fault: the bar's edge, filtered, may show a
  // few pixels past where the first progress ends, but a picture of the
  // second reaches its whole width less a pixel at most.
  const int limit = std::max(kEndCaps, static_cast<int>(std::floor(kBarWidth * second / total)) - 2);
  const std::string shown = install_page.string() + ": the bar is " + std::to_string(width) + " pixels wide";
  // A large plug-in (a sanitizer build's) makes the first progress narrower
  // than the end caps, which the bar never is: then it shows as they do.
  const bool first_within_caps = kBarWidth * first / total < kEndCaps + 1;
  if (width < kEndCaps) return shown + ", not drawn";
  if (width == kEndCaps && !first_within_caps) return shown + ", empty";
  if (width >= kBarWidth) return shown + ", full";
  if (width > limit) return shown + ", past the first progress (at most " + std::to_string(limit) + ")";
  return {};
}

}  // namespace installer_e2e
