#pragma once

namespace mppi {

class NotifierInterface;

// Told that a notifier (a parameter) changed; the DSP implements it and picks
// the change up at its next control-rate update.
class NotifiedInterface {
 public:
  virtual ~NotifiedInterface() = default;
  virtual void notify(NotifierInterface& notifier) = 0;
};

}  // namespace mppi
