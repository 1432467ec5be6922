/*
 * Builds and lays out an open menu. The constructor wires an outer frame holding the content frame
 * and the two page-arrow signals, and a primitive holding a clip layer around the content layer.
 * process_layout, run by the layout manager, sizes the columns to the view, pages them when too
 * wide, and moves the menu back inside the view. SafeLink and set_link keep opener and root
 * pointing at each other, so either side can end the pairing.
 */
#include "nuv/wexa/WidgetMenuRoot.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "nuv/sys/TimerReliable.h"
#include "nuv/util/LogMgr.h"
#include "nuv/wexa/BundleView.h"

namespace nuv::wexa {

namespace {

// Larger than any window: the frames take the size of the menu once it is
// laid out.
constexpr float UNBOUNDED = 100000;

// Every animated move clears the key frames first, then starts its own transition.
void animate(dravo::TypePoint<dravo::Primitive>& position, const Point& to, double duration,
             dravo::TransitionFunction transition) {
  position.post_clear_key_frames();
  position.start_transition(to, duration, transition);
}

}  // namespace

WidgetMenuRoot::SafeLink::~SafeLink() {
  try {
    close();
  } catch (...) {
    // A destructor has nowhere to report it: the menu stays until an
    // outside click closes it.
  }
}

void WidgetMenuRoot::SafeLink::close() {
  // The link is emptied first, so a second close, or the destructor after close, does nothing.
  WidgetMenuRoot* root = std::exchange(_root, nullptr);
  // The root may since have been linked to another opener; this link then no longer owns it.
  if (root == nullptr || root->_link != this) return;
  root->_link = nullptr;
  BundleView* view = root->find_view();
  // Closes only while this root is still the view's open menu.
  if (view != nullptr && view->get_menu_root() == root) view->close_menu();
}

WidgetMenuRoot::WidgetMenuRoot()
    : _frame(new ulix::Frame("WidgetMenuRoot::frame")),
      _frame_content(new ulix::Frame("WidgetMenuRoot::frame_content")),
      _arrow_prev(new ulix::FrameSignal),
      _arrow_next(new ulix::FrameSignal),
      _prim(new PrimMenuRoot),
      _clip(new dravo::LayerClip),
      _content(new dravo::Layer),
      _delegate(util::Delegate::bind<&WidgetMenuRoot::on_default_action>(this)),
      _open_time(sys::TimerReliable::use_instance().get()) {
  _frame->set_size(Size(UNBOUNDED, UNBOUNDED));
  _frame_content->set_size(Size(UNBOUNDED, UNBOUNDED));
  _frame->push_back(*_frame_content);
  _frame->push_back(*_arrow_prev);
  _frame->push_back(*_arrow_next);
  _arrow_prev->_click = util::Delegate::bind<&WidgetMenuRoot::on_arrow_prev>(this);
  _arrow_next->_click = util::Delegate::bind<&WidgetMenuRoot::on_arrow_next>(this);
  // Live only while the columns are paged.
  _arrow_prev->disable();
  _arrow_next->disable();
  _prim->push_back(*_clip);
  _clip->push_back(*_content);
  // The single slot the list syncs into. Its widgets' frames go under _frame_content and their
  // layers under _content, so scroll_to pages them by moving those two.
  set_nbr_slots(1);
  set_slot_frame(0, *_frame_content);
  set_slot_layer(0, *_content);
  set_frame(*_frame);
  set_primitive(*_prim);
}

WidgetMenuRoot::~WidgetMenuRoot() {
  try {
    _prim->linger(FADE_DURATION);
    // Clears the opener's back pointer, so a later SafeLink::close cannot reach this destroyed
    // root.
    set_link(nullptr);
    // Out of the view and the items out of the menu while the frames and
    // layers they stand in still exist.
    if (Bundle* parent = get_parent()) parent->erase(*this);
    clear();
    sync();
  } catch (...) {
    util::LogMgr::print(util::LogMgr::Level_ERROR, "WidgetMenuRoot: menu not taken down", "WidgetMenuRoot, " __DATE__,
                        "", __LINE__);
  }
}

void WidgetMenuRoot::set_link(SafeLink* link) {
  // The previous opener is detached only if it still points here.
  if (_link != nullptr && _link->_root == this) _link->_root = nullptr;
  _link = link;
  if (link == nullptr) return;
  // A link opens one menu at a time: an earlier one it opened elsewhere
  // no longer answers to it.
  if (link->_root != nullptr && link->_root != this && link->_root->_link == link) link->_root->_link = nullptr;
  link->_root = this;
}

BundleView* WidgetMenuRoot::find_view() const {
  // Walks every ancestor; the nearest BundleView wins.
  for (Bundle* b = get_parent(); b != nullptr; b = b->get_parent())
    if (auto* view = dynamic_cast<BundleView*>(b)) return view;
  return nullptr;
}

void WidgetMenuRoot::invalidate_layout() {
  // Marks the cache dirty so the queued process_layout re-measures. It calls the embedder's
  // request, not the node's, so the request queues this root rather than going further up.
  mark_layout_dirty();
  WidgetEmbedderBase::invalidate_layout();
}

void WidgetMenuRoot::do_set_origin(const Point& p, double duration, dravo::TransitionFunction transition) {
  // The frame moves at once; only the drawn primitive animates.
  _frame->set_origin(p);
  animate(_prim->_position, p, duration, transition);
}

void WidgetMenuRoot::do_set_size(const Size& s, double duration, dravo::TransitionFunction transition) {
  // The same split as origin: the frame resizes at once, the primitive's size animates.
  _frame->set_size(s);
  _prim->_size.post_clear_key_frames();
  _prim->_size.start_transition(s, duration, transition);
}

bool WidgetMenuRoot::do_set_enabled(bool enabled) {
  _prim->_enabled = enabled;
  return true;
}

bool WidgetMenuRoot::do_set_visible(bool visible) {
  _prim->_visible = visible;
  return true;
}

void WidgetMenuRoot::do_set_frame_enabled(bool enabled) { _frame->enable(enabled); }

void WidgetMenuRoot::notify(int value) {
  // The event lives only for this call.
  WidgetMenuBase::Event event(*this, value);
  _delegate.call(event);
}

int WidgetMenuRoot::on_default_action(WidgetMenuBase::Event& event) {
  // Holds only while the default delegate is set; set_delegate replaces it.
  if (event.value == 0) hide();
  return 0;
}

int WidgetMenuRoot::on_arrow_prev(ulix::FrameSignal::Event&) {
  page_back();
  return 0;
}

int WidgetMenuRoot::on_arrow_next(ulix::FrameSignal::Event&) {
  page_forward();
  return 0;
}

void WidgetMenuRoot::process_layout() {
  BundleView* view = find_view();
  // Outside any view there is nothing to fit, and the previous layout stays.
  if (view == nullptr) return;
  Rect bounds;
  get_layout_bounds(bounds);
  const Size v = view->get_size();
  // Reset to one column each time; the branches below widen them.
  _column_width = bounds.w;
  _nbr_columns = 1;
  _nbr_visible_columns = 1;

  // Too tall for the view: as many columns as it takes.
  Size size(bounds.w, bounds.h);
  // v.h > 0 keeps the division defined. Example: a view 300 high and items 700 high give 720 > 300
  // and c = ceil(720 / 300) = 3, so the menu is 3 widths wide and ceil(700 / 3) = 234 high.
  if (v.h < bounds.h + VIEW_MARGIN && v.h > 0) {
    const int c = static_cast<int>(std::ceil((bounds.h + VIEW_MARGIN) / v.h));
    _nbr_columns = c;
    _nbr_visible_columns = c;
    size = Size(static_cast<float>(c) * bounds.w, bounds.h / static_cast<float>(c));
    size.ceil();
  }
  // The node base flows the items into columns of that reduced height.
  WidgetMenuNodeBase::set_size(size);
  _clip->_clip_size.set(size);

  // Too wide: pages of whole columns between the arrows, at least one
  // column shown. The arrows take room of their own, so that the menu
  // still fits the view and both can be reached.
  Size p = size;
  // Example: a view 500 wide and 3 columns of 200 give 620 > 500 and room = 500 − 20 − 40 = 440,
  // so f = 2. The clip is then 400 wide, the menu 440 wide, and the arrows sit at x 0 and 420.
  if (v.w < p.w + VIEW_MARGIN && _column_width > 0) {
    const float room = v.w - VIEW_MARGIN - 2 * ARROW_WIDTH;
    // At least one column, even when the room is narrower than a column or negative.
    const int f = std::max(1, static_cast<int>(std::floor(room / _column_width)));
    _nbr_visible_columns = f;
    p.w = static_cast<float>(f) * _column_width;
    _clip->_clip_size.set(p);
    p.w += 2 * ARROW_WIDTH;
    // The clip starts just right of the previous-page arrow.
    _clip->_position.use_component(0) = ARROW_WIDTH;
    _arrow_prev->set_size(Size(ARROW_WIDTH, p.h));
    _arrow_prev->set_origin(Point(0, 0));
    _arrow_next->set_size(Size(ARROW_WIDTH, p.h));
    _arrow_next->set_origin(Point(p.w - ARROW_WIDTH, 0));
    _arrow_prev->enable(true);
    _arrow_next->enable(true);
    // Every paged relayout goes back to the first page.
    scroll_to(0);
  } else if (_arrow_prev->is_enabled()) {
    hide_arrows();
  }
  resize(p, 0, dravo::transition_step_end);

  // Inside the view, the shadow below included.
  const Rect r(get_bounds().get_origin(), Size(p.w, p.h + SHADOW_HEIGHT));
  if (!Rect(0, 0, v.w, v.h).contains(r)) {
    Point at = r.get_origin();
    // Pulled left or up by the overflow; a menu larger than the view ends at a negative origin.
    if (v.w < r.x + r.w) at.x = v.w - r.w;
    if (v.h < r.y + r.h) at.y = v.h - r.h;
    at.floor();
    set_origin(at, 0, dravo::transition_step_end);
  }
}

void WidgetMenuRoot::hide_arrows() {
  _arrow_prev->disable();
  _arrow_next->disable();
  // Undoes the clip offset of the paged layout and the scroll of scroll_to.
  _clip->_position.use_component(0) = 0.0f;
  _first_column = 0;
  _frame_content->set_origin(Point(0, 0));
  animate(_content->_position, Point(0, 0), SCROLL_DURATION, dravo::transition_ease_in_out);
  // The arrows are hidden at once, without a fade.
  _prim->arrow_prev_opacity = 0.0f;
  _prim->arrow_next_opacity = 0.0f;
}

void WidgetMenuRoot::scroll_to(int column) {
  // Example: with 5 columns and 2 visible, last = 4, so page_forward goes 0, 2, 4, and page_back
  // from 4 goes 2, then clamps at 0.
  const int last = _nbr_columns - _nbr_visible_columns + 1;
  column = std::min(std::max(column, 0), last);
  _first_column = column;
  // The frame and the layer shift together by whole column widths, so the items' frames stay under
  // their drawn layers.
  const Point at(-static_cast<float>(column) * _column_width, 0);
  _frame_content->set_origin(at);
  animate(_content->_position, at, SCROLL_DURATION, dravo::transition_ease_in_out);
  _prim->arrow_prev_opacity.post_clear_key_frames();
  // Full opacity while there is a column to go to, dimmed at either end.
  _prim->arrow_prev_opacity.start_transition(column != 0 ? 1.0f : DIMMED_ARROW, SCROLL_DURATION,
                                             dravo::transition_ease_in_out);
  _prim->arrow_next_opacity.post_clear_key_frames();
  _prim->arrow_next_opacity.start_transition(column == last ? DIMMED_ARROW : 1.0f, SCROLL_DURATION,
                                             dravo::transition_ease_in_out);
}

}  // namespace nuv::wexa
