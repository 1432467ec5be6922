// A plug-in editor for tests: a plain Win32 child window of the host's
// window that paints a known pattern through a DIB section (as the product's
// rendering buffer does), marks where it is clicked, and runs a thread timer
// while open.
#pragma once

#include "StubDsp.h"

namespace pattern_editor {

class PatternGui : public stub::StubGui {
 public:
  void get_size(int& width, int& height) override;
  void get_max_size(int& width, int& height) override { get_size(width, height); }
  int open(void* parent_ptr) override;
  void close() override;
  ~PatternGui() override { close(); }

 private:
  void* _window = nullptr;
  uintptr_t _timer = 0;
};

}  // namespace pattern_editor
