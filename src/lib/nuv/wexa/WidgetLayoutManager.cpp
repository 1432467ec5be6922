/*
 * Runs deferred layout. The constructor points the observer's end delegate at process, start and
 * stop attach that observer to the GUI run loop, and add and remove edit a pointer-ordered set of
 * embedders.
 */
#include "nuv/wexa/WidgetLayoutManager.h"

#include "nuv/task/RunLoopGui.h"
#include "nuv/wexa/WidgetEmbedderBase.h"

namespace nuv::wexa {

WidgetLayoutManager::WidgetLayoutManager() {
  // From start on, process runs at the end of every GUI pass.
  _observer.set_end_delegate(util::Delegate::bind<&WidgetLayoutManager::process>(this));
}

WidgetLayoutManager::~WidgetLayoutManager() { _queue.clear(); }

void WidgetLayoutManager::start() { task::RunLoopGui::use_instance().add_observer(_observer); }

void WidgetLayoutManager::stop() { task::RunLoopGui::use_instance().remove_observer(_observer); }

void WidgetLayoutManager::add(WidgetEmbedderBase& embedder) {
  if (_enabled) _queue.insert(&embedder);
}

void WidgetLayoutManager::remove(WidgetEmbedderBase& embedder) { _queue.erase(&embedder); }

void WidgetLayoutManager::process() {
  if (!_enabled) return;
  // Re-sought after every layout: one may queue or remove embedders.
  WidgetEmbedderBase* last = nullptr;
  // Resumes from the last embedder by pointer value, so the set can change during a layout.
  // Embedders added below that point wait for the next pass.
  for (;;) {
    auto it = last ? _queue.upper_bound(last) : _queue.begin();
    if (it == _queue.end()) break;
    WidgetEmbedderBase* embedder = *it;
    // The entry is erased before its layout, so if the layout asks for itself again, it is queued
    // for the next pass, because upper_bound skips last.
    _queue.erase(it);
    last = embedder;
    embedder->process_layout();
  }
}

}  // namespace nuv::wexa
