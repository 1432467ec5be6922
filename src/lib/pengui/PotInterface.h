// The abstract base of the continuous controls (knob, fader): their layer
// pictures, magnets, smoothing and opacity.
#pragma once

#include <vector>

#include "pengui/ControlInterface.h"
#include "pengui/HighlightInterface.h"

namespace pengui {

class PotInterface : public ControlInterface, public virtual HighlightInterface {
 public:
  using ControlInterface::ControlInterface;

  virtual void set_back_pic(const Picture& pic) = 0;
  virtual void clear_back_pic() = 0;
  virtual void set_front_pic(const Picture& pic) = 0;
  virtual void clear_front_pic() = 0;
  virtual void set_selected_pic(const Picture& pic) = 0;
  virtual void clear_selected_pic() = 0;
  // The list stays the caller's.
  virtual void set_magnets(const std::vector<double>* magnets_ptr) = 0;
  virtual void clear_magnets() = 0;
  virtual void set_smoothing_rate(double rate) = 0;
  // Redraws only for a change of more than 1e-9 times the new value.
  virtual void set_opacity(float opacity) = 0;
};

}  // namespace pengui
