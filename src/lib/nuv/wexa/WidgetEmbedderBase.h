// The root of a widget tree that lays its tree out: a layout request from
// anywhere below queues it with the layout manager, which calls
// `process_layout` once at the end of the GUI pass.
#pragma once

#include "nuv/wexa/WidgetBase.h"

namespace nuv::wexa {

class WidgetEmbedderBase : public virtual WidgetBase {
 public:
  WidgetEmbedderBase() = default;
  // Leaves the layout queue.
  ~WidgetEmbedderBase() override;

  void invalidate_layout() override;
  virtual void process_layout() = 0;
};

}  // namespace nuv::wexa
