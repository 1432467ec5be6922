// Deferred layout: embedders that asked for layout wait in a queue until the
// end of the GUI pass, when each is laid out once. The manager's observer
// keeps priority 0, below the drawing views' commit, so a pass's layout is
// always committed with the pass.
//
//   nuv::wexa::WidgetLayoutManager::use_instance().start();   // program start
//   ...
//   nuv::wexa::WidgetLayoutManager::use_instance().stop();    // shut-down
//
// GUI thread only.
#pragma once

#include <set>

#include "nuv/task/Observer.h"
#include "nuv/util/SingletonBase.h"

namespace nuv::wexa {

class WidgetEmbedderBase;

class WidgetLayoutManager : public util::SingletonBase<WidgetLayoutManager> {
 public:
  ~WidgetLayoutManager() override;

  // Joins and leaves the GUI run loop.
  void start();
  void stop();

  // Once per embedder, however often it asks; nothing while disabled.
  void add(WidgetEmbedderBase& embedder);
  void remove(WidgetEmbedderBase& embedder);
  bool is_queued(WidgetEmbedderBase& embedder) const { return _queue.count(&embedder) != 0; }
  // The end of a pass: lays out every queued embedder. One queued meanwhile
  // behind the current position goes in this pass, otherwise in the next.
  void process();

 private:
  friend class util::SingletonBase<WidgetLayoutManager>;
  WidgetLayoutManager();

  task::Observer _observer{"nuv.wexa.WidgetLayoutManager"};
  bool _enabled = true;
  std::set<WidgetEmbedderBase*> _queue;
};

}  // namespace nuv::wexa
