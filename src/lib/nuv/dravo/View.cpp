#include "nuv/dravo/View.h"

#include "nuv/dravo/GraphicContext.h"
#include "nuv/dravo/private/TransactionMaster.h"
#include "nuv/task/RunLoopGui.h"
#include "nuv/ulix/GraphicContextInterface.h"
#include "nuv/ulix/View.h"

namespace nuv::dravo {

struct ViewRecords {
  static void activate(void* target, std::uint32_t, void*) { static_cast<View*>(target)->proc_activate(); }
  static void deactivate(void* target, std::uint32_t, void*) { static_cast<View*>(target)->proc_deactivate(); }
  static void clear_key_frames(void* target, std::uint32_t, void*) {
    static_cast<View*>(target)->clear_key_frames();
  }
};

View::View(ulix::View& view) : _view(view) {
  set_name("View");
  _layer.reset(new Layer);
  _view.set_drawer(*this);
  _observer.set_end_delegate(util::Delegate::bind<&View::commit>(this));
  _observer.set_priority(COMMIT_PRIORITY);
  task::RunLoopGui::use_instance().add_observer(_observer);
}

View::~View() {
  task::RunLoopGui::use_instance().remove_observer(_observer);
  _view.clear_drawer();
  // The layer leaves and is released with the next commit, which this view
  // no longer makes: commit now, there may be no other view to do it.
  _layer.reset();
  TransactionMaster::use_instance().commit();
}

void View::activate() { TransactionMaster::use_transaction().push(&ViewRecords::activate, this); }

bool View::deactivate() {
  TransactionMaster::use_transaction().push(&ViewRecords::deactivate, this);
  TransactionMaster::use_instance().commit();
  return _sync.wait(-1.0);
}

void View::commit() { TransactionMaster::use_instance().commit(); }

void View::post_clear_key_frames() {
  TransactionMaster::use_transaction().push(&ViewRecords::clear_key_frames, this);
}

void View::proc_activate() {
  if (_linked) return;
  _linked = true;
  _layer->add_parent(*this);
}

void View::proc_deactivate() {
  _layer->clear_key_frames();
  // At once: no child lingers for its running key frames.
  _layer->proc_clear(true);
  if (_linked) _layer->remove_parent(*this);
  _linked = false;
  _sync.signal(1);
}

void View::display(GraphicContext& gc) {
  // A paint of the window before activation or after deactivation shows
  // nothing of the tree.
  if (!_linked) return;
  ulix::GraphicContextInterface& device = gc.get();
  device.save();
  const wexa::Point p = _layer->_position.get_current();
  device.translate(p.x, p.y);
  _layer->display(gc);
  device.restore();
}

void View::invalidate(const wexa::Rect& area, const wexa::Rect& margin) {
  wexa::Rect grown = area;
  grown.grow(margin);
  _view.invalidate(grown);
}

void View::clear_key_frames() { _layer->clear_key_frames(); }

bool View::is_animating() const { return _layer->is_animating(); }

void View::display(ulix::GraphicContextInterface& gc) {
  GraphicContext wrapper(gc);
  display(wrapper);
}

void View::invalidate_all() {
  invalidate(wexa::Rect(wexa::Point(0, 0), _view.get_size()), wexa::Rect());
}

}  // namespace nuv::dravo
