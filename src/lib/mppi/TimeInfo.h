#pragma once

namespace mppi {

// The host's time record as the block path needs it. The caller sets
// tempo_wanted before asking; the DSP host adapter clears it when the host's
// answer carries no valid tempo, and sets no_info when the host answers nothing.
struct TimeInfo {
  double tempo = 0.0;  // beats per minute
  bool no_info = true;
  bool tempo_wanted = false;
};

}  // namespace mppi
