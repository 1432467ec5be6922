/*
 * Keeps the registered editor window factory in an atomic pointer and hands out a function-local
 * headless factory while none is set.
 */
#include "mppi/EditorWindowFactory.h"

#include <atomic>

#include "mppi/HeadlessEditorWindow.h"

namespace mppi {

namespace {

std::atomic<EditorWindowFactoryInterface*> g_factory_ptr{nullptr};

}  // namespace

EditorWindowFactoryInterface& use_editor_window_factory() {
  static HeadlessEditorWindow::Factory headless_factory;
  // Acquire pairs with the release store in set_editor_window_factory, so writes made before
  // registering are visible here.
  EditorWindowFactoryInterface* factory_ptr = g_factory_ptr.load(std::memory_order_acquire);
  return factory_ptr ? *factory_ptr : headless_factory;
}

void set_editor_window_factory(EditorWindowFactoryInterface* factory_ptr) {
  g_factory_ptr.store(factory_ptr, std::memory_order_release);
}

}  // namespace mppi
