#include "mppi/WebSiteJumpInterface.h"

namespace mppi {

void WebSiteJumpInterface::get_action(std::string& action, int page_id) {
  action.clear();
  switch (page_id) {
    case kPageUpdates: action = "action=update"; break;
    case kPagePresets: action = "action=preset"; break;
    case kPageDocumentation: action = "action=documentation"; break;
    default: break;
  }
}

int digits_to_hex(int val) {
  // Counted on the magnitude (a negative number keeps its sign); every
  // caller passes a version number.
  unsigned int rest = val < 0 ? 0u - unsigned(val) : unsigned(val);
  unsigned int result = 0;
  unsigned int weight = 1;
  do {
    result += (rest % 10) * weight;
    weight *= 16;
    rest /= 10;
  } while (rest != 0);
  return val < 0 ? -int(result) : int(result);
}

}  // namespace mppi
