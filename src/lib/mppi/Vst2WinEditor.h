// The editor holder: the SDK's editor object through which the host opens the
// product's editor inside a window of its own. It creates the editor's window
// (100 x 100, through the editor window factory) and hands it to the editor,
// which owns it from then on; it owns nothing itself. The effect object
// deletes the holder (the SDK base's editor pointer).
//
//   new Vst2WinEditor(plugin, gui);   // becomes plugin's editor, sets the editor flag
//   host: effEditGetRect -> getRect, effEditOpen -> open(parent), effEditClose -> close
#pragma once

#include <atomic>

#include "vst2/AEffEditor.h"

namespace pengui {
class WindowInterface;
}

namespace mppi {

class GuiInterface;
class Vst2WinPlugin;

class Vst2WinEditor : public AEffEditor {
 public:
  static constexpr int INITIAL_SIZE = 100;

  // Throws when the window cannot be made or handed over; nothing is kept then.
  Vst2WinEditor(Vst2WinPlugin& plugin, GuiInterface& gui);
  ~Vst2WinEditor() override = default;

  // The editor's size (its maximum size when the host can resize the
  // window), with top and left 0.
  bool getRect(ERect** rect_ptr_ptr) override;
  // True when the editor opened its window inside the parent.
  bool open(void* parent_ptr) override;
  void close() override;
  void idle() override {}

  // The window handed to the editor (owned by the editor).
  pengui::WindowInterface* use_window() { return _window_ptr; }
  // The host tempo, given on the audio thread, read by the editor side.
  void set_tempo(double tempo) { _tempo.store(tempo, std::memory_order_relaxed); }
  double get_tempo() const { return _tempo.load(std::memory_order_relaxed); }

 private:
  pengui::WindowInterface* _window_ptr = nullptr;
  GuiInterface* _gui_ptr;
  ERect _rect = {0, 0, 0, 0};
  std::atomic<double> _tempo{0.0};
};

}  // namespace mppi
