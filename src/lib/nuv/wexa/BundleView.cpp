/*
 * Builds and tears down a window's root bundle. The constructors create the drawing view and, in
 * build, one frame and one layer per plane under the roots, registered as slots, with the tool tip
 * in the overlay layer. A view resize calls update_layout, which resizes the planes and sends the
 * size event down the tree. The menu and the tool tip are single per view. Opening a menu closes
 * any earlier one, and a newer tool tip show replaces the id that a hide must match.
 */
#include "nuv/wexa/BundleView.h"

#include "nuv/dravo/View.h"
#include "nuv/ulix/VideoThread.h"
#include "nuv/ulix/LabelString.h"
#include "nuv/ulix/View.h"
#include "nuv/wexa/FrameWidgetMenuClose.h"
#include "nuv/wexa/ToolTipSafeLink.h"

namespace nuv::wexa {

namespace {

// Between the anchor and the tip, and between the tip and the view's edges.
constexpr float TIP_GAP = 2;
// The tip's height as placement sees it.
constexpr float TIP_HEIGHT = 16;
// In seconds: the wait before a shown tip appears, then its fade in and its fade out.
constexpr double TIP_DELAY = 0.5;
constexpr double TIP_FADE_IN = 0.125;
constexpr double TIP_FADE_OUT = 0.25;

// The four characters "root", first one highest.
constexpr int ROOT_MARK = ('r' << 24) | ('o' << 16) | ('o' << 8) | 't';

}  // namespace

// Each name labels both the plane's frame and its layer.
const char* const BundleView::PLANE_NAMES[NBR_PLANES] = {"View::plane_workspace", "View::plane_dialog",
                                                         "View::plane_popup", "View::plane_overlay"};

BundleView::BundleView(ulix::Window& window) : Bundle("view"), _window(&window) {
  // The unique_ptr deletes the view if build throws. On success it gives up ownership, and
  // _owns_view hands deletion to the destructor.
  auto view = std::make_unique<ulix::View>(window);
  _view = view.get();
  _owns_view = true;
  try {
    build();
  } catch (...) {
    _view = nullptr;
    _owns_view = false;
    throw;
  }
  view.release();
}

BundleView::BundleView(ulix::View& view) : Bundle("view"), _view(&view) {
  // A view without an implementation leaves get_window returning null.
  if (view.has_impl()) _window = &view.get_window();
  build();
}

void BundleView::build() {
  std::unique_ptr<dravo::View> drawing(dravo::View::create(*_view));
  ulix::Frame& root_frame = _view->get_root();
  set_frame(root_frame);
  set_primitive(drawing->use_layer());
  set_nbr_slots(NBR_PLANES);
  // Planes are pushed in enum order, and each starts at the root frame's current size.
  for (int i = 0; i < NBR_PLANES; ++i) {
    _plane_frames[i].reset(new ulix::Frame(PLANE_NAMES[i]));
    root_frame.push_back(*_plane_frames[i]);
    _plane_frames[i]->set_size(root_frame.get_size());
    set_slot_frame(i, *_plane_frames[i]);
    _plane_layers[i].reset(new dravo::Layer);
    _plane_layers[i]->set_name(PLANE_NAMES[i]);
    drawing->use_layer().push_back(*_plane_layers[i]);
    set_slot_layer(i, *_plane_layers[i]);
  }
  _tool_tip.reset(new PrimToolTip);
  _plane_layers[Plane_OVERLAY]->push_back(*_tool_tip);
  root_frame.set_mark(ROOT_MARK);
  // From here on, a resize of the view runs update_layout. The destructor clears this delegate
  // before the planes go.
  _view->set_size_changed(util::Delegate::bind<&BundleView::update_layout>(this));
  _drawing_view = drawing.release();
}

BundleView::~BundleView() {
  // The menu is removed first, while the popup plane it sits in still exists.
  close_menu_now();
  // Each link that showed a tip here is told this view is gone, so it cannot call back into it.
  for (ToolTipSafeLink* link : _tool_tip_links) link->set(nullptr);
  _tool_tip_links.clear();
  _view->set_size_changed(util::Delegate());
  _tool_tip.reset();
  for (int i = 0; i < NBR_PLANES; ++i) {
    _plane_frames[i].reset();
    _plane_layers[i].reset();
  }
  _layer_map.clear();
  // The drawing view is deleted only after the render thread has been asked to drop the view.
  if (_view->has_impl()) ulix::VideoThread::use_instance().deactivate(*_view);
  delete _drawing_view;
  if (_owns_view) delete _view;
}

Size BundleView::get_size() const { return _view->get_root().get_size(); }

void BundleView::activate() { _drawing_view->activate(); }

bool BundleView::deactivate() { return _drawing_view->deactivate(); }

void BundleView::update_layout() {
  const Size size = _view->get_root().get_size();
  // The planes are resized before the event is sent, so handlers read the new sizes.
  for (auto& frame : _plane_frames) frame->set_size(size);
  EventBundleView event(EventBundleView::Type_SIZE_CHANGED);
  send(event);
}

void BundleView::add_time_listener(int key, ulix::View::TimeListener& listener) {
  _view->add_time_listener(key, listener);
}
void BundleView::remove_time_listener(int key) { _view->remove_time_listener(key); }
void BundleView::add_event_listener(int key, ulix::View::EventListener& listener) {
  _view->add_event_listener(key, listener);
}
void BundleView::remove_event_listener(int key) { _view->remove_event_listener(key); }

void BundleView::adopt_named_layer(const std::string& name) {
  auto it = _layer_map.find(name);
  // An unknown name or a null entry does nothing. The plane overload also ignores out-of-range
  // planes.
  if (it != _layer_map.end() && it->second) _drawing_view->use_layer().adopt_children(*it->second);
}

void BundleView::adopt_named_layer(const std::string& name, int plane) {
  auto it = _layer_map.find(name);
  if (it != _layer_map.end() && it->second && plane >= 0 && plane < NBR_PLANES)
    _plane_layers[plane]->adopt_children(*it->second);
}

void BundleView::open_menu(WidgetMenuRoot::SafeLink& link) {
  // Any open menu starts fading out and is dropped before the new one is built.
  close_menu();
  mem::SharedPtr<WidgetMenuRoot> root(new WidgetMenuRoot);
  try {
    _menu_close_frame.reset(new FrameWidgetMenuClose(*this, *root));
    _menu_close_frame->set_no_clip();
    _plane_frames[Plane_POPUP]->push_back(*_menu_close_frame);
    // The close frame is pushed into the popup frame before the root is inserted into the popup
    // slot.
    insert(*root, Plane_POPUP);
    // Placed at the pointer of the view's current event, with a step-end transition so the move
    // takes effect at once.
    root->set_origin(_view->use_event().use_mouse().use_location().get_raw(), 0, dravo::transition_step_end);
    root->invalidate_layout();
  } catch (...) {
    // The frame must not outlive the root it reads.
    _menu_close_frame.reset();
    throw;
  }
  // The link and _menu_root are set only after every step succeeded, so a throw leaves no menu
  // recorded.
  root->set_link(&link);
  _menu_root = root;
}

void BundleView::close_menu() {
  if (!_menu_root) return;
  dravo::TypeFloat<dravo::Opacifiable>& opacity = _menu_root->use_primitive()._opacity;
  // Pending key frames are cleared so the fade to zero starts from the current opacity. The
  // references are dropped right after.
  opacity.post_clear_key_frames();
  opacity.start_transition(0.0f, WidgetMenuRoot::FADE_DURATION, dravo::transition_ease_out);
  close_menu_now();
}

void BundleView::close_menu_now() {
  _menu_close_frame.reset();
  _menu_root.release();
}

void BundleView::show_tool_tip(ToolTipSafeLink& link, const Point& pointer, const Rect& anchor,
                               const std::string& text) {
  // A link that last showed a tip in another view is removed from that view's set before this view
  // takes it.
  if (link.get_owner() != nullptr && link.get_owner() != this) link.get_owner()->forget_tool_tip_link(link);
  link.set(this);
  _tool_tip_links.insert(&link);
  _tool_tip_id = link.get();
  ulix::LabelString label(PrimToolTip::FONT_NAME, PrimToolTip::FONT_SIZE, text, ulix::Color(0.35f, 0.f, 0.f, 0.f));
  // The width is the measured label plus the text margin. The height is the fixed TIP_HEIGHT.
  const float width = label.get_bounding_box().w + PrimToolTip::TEXT_MARGIN;
  const Size view = get_size();
  Point at(pointer.x, anchor.y + anchor.h + TIP_GAP);
  // Example in an 800×600 view: anchor y 580, h 12 gives y 594, and 600 < 594+16+2, so the tip
  // goes above at 580−16−2 = 562. A pointer at x 790 with width 60 moves x to 800−60−2 = 738.
  if (view.h < at.y + TIP_HEIGHT + TIP_GAP) at.y = anchor.y - TIP_HEIGHT - TIP_GAP;
  if (view.w < at.x + width + TIP_GAP) at.x = view.w - width - TIP_GAP;
  // Flooring snaps the tip to whole pixels.
  at.floor();
  _tool_tip->_position = at;
  _tool_tip->_text = text;
  _tool_tip->_opacity.post_clear_key_frames();
  // Key frames: jump to zero now, hold zero for TIP_DELAY, then fade linearly to one over
  // TIP_FADE_IN.
  _tool_tip->_opacity.start_transition(0.0f, 0.0, dravo::transition_step_end);
  _tool_tip->_opacity.start_transition(0.0f, TIP_DELAY, dravo::transition_step_end);
  _tool_tip->_opacity.start_transition(1.0f, TIP_FADE_IN, dravo::transition_linear);
}

void BundleView::hide_tool_tip(ToolTipSafeLink& link) {
  // A hide from a link whose tip has been replaced, or already hidden, does nothing. Zeroing the
  // id makes later hides no-ops.
  if (link.get() != _tool_tip_id) return;
  _tool_tip->_opacity.post_clear_key_frames();
  _tool_tip->_opacity.start_transition(0.0f, TIP_FADE_OUT, dravo::transition_linear);
  _tool_tip_id = 0;
}

}  // namespace nuv::wexa
