/*
 * Initialises and clears the sixteen channel states, sets one pitch-bend range on all of them, and
 * copies them to and from the flat binary record.
 */
#include "mppi/MidiInChn.h"

#include <cmath>
#include <cstring>

namespace mppi {

int MidiInChn::start() {
  for (int chn = 0; chn < NBR_CHN; ++chn) {
    // Each channel gets the receiver known at start, so attach has to come first. The first
    // failing channel stops the loop and leaves the later channels uninitialised.
    const int result = _chn_arr[chn].init(use_receiver(), chn);
    if (result != 0) return result;
  }
  return 0;
}

void MidiInChn::stop() {
  for (MidiChannelState& chn : _chn_arr) chn.deinit();
}

void MidiInChn::set_bend_range(float semitones) {
  // Example: 2.5 semitones gives whole 2 and hundredths 50, passed hundredths first; -0.5 gives
  // whole -1 and hundredths 50, since floor rounds down.
  const double whole = std::floor(semitones);
  const double hundredths = std::floor((semitones - whole) * 100);
  for (MidiChannelState& chn : _chn_arr) chn.set_bend_range(int(hundredths), int(whole));
}

double MidiInChn::get_bend_range(int chn) { return _chn_arr[chn].get_bend_range(); }

int MidiInChn::write(void* buf_ptr) const {
  uint8_t* dst_ptr = static_cast<uint8_t*>(buf_ptr);
  // Only the 4-byte header is cleared here; each channel writes its own record after it, so
  // buf_ptr must hold RECORD_SIZE bytes.
  std::memset(dst_ptr, 0, 4);
  for (int chn = 0; chn < NBR_CHN; ++chn) {
    const int result = _chn_arr[chn].write(dst_ptr + 4 + chn * MidiChannelState::RECORD_SIZE);
    if (result != 0) return result;
  }
  return 0;
}

int MidiInChn::read(const void* data_ptr, int len) {
  // The header bytes are skipped without being checked, and any extra length is ignored.
  if (!data_ptr || len < RECORD_SIZE) return -1;
  const uint8_t* src_ptr = static_cast<const uint8_t*>(data_ptr) + 4;
  for (int chn = 0; chn < NBR_CHN; ++chn) {
    const int result = _chn_arr[chn].read(src_ptr + chn * MidiChannelState::RECORD_SIZE, MidiChannelState::RECORD_SIZE);
    if (result != 0) return result;
  }
  return 0;
}

}  // namespace mppi
