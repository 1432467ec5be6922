/*
 * Gives a headless window of the requested size and ignores the hook argument.
 */
#include "mppi/HeadlessEditorWindow.h"

namespace mppi {

pengui::WindowInterface* HeadlessEditorWindow::Factory::create_window(int width, int height, void*) {
  return new HeadlessEditorWindow(width, height);
}

}  // namespace mppi
