// The root bundle of a window: the window's input view and its drawing view,
// both divided into four stacked planes that are the bundle's slots
// (workspace, dialog, popup, overlay; the overlay is drawn on top). A resize
// of the view sizes the planes, then tells the whole bundle tree.
//
//   nuv::wexa::BundleView root(window);
//   root.insert(page_element, nuv::wexa::BundleView::Plane_WORKSPACE);
//   root.activate();            // drawn from the next commit on
//   ...
//   root.deactivate();          // blocks until the render thread let go
//
// GUI thread only. The render thread must run while the destructor waits
// for it to drop the view.
#pragma once

#include <map>
#include <set>
#include <memory>
#include <string>

#include "nuv/dravo/AutoPrimPtr.h"
#include "nuv/dravo/Layer.h"
#include "nuv/mem/SharedPtr.h"
#include "nuv/ulix/AutoFramePtr.h"
#include "nuv/ulix/Frame.h"
#include "nuv/ulix/View.h"
#include "nuv/wexa/Bundle.h"
#include "nuv/wexa/Point.h"
#include "nuv/wexa/PrimToolTip.h"
#include "nuv/wexa/Rect.h"
#include "nuv/wexa/Size.h"
#include "nuv/wexa/WidgetMenuRoot.h"

namespace nuv::ulix {
class Window;
}
namespace nuv::dravo {
class View;
}

namespace nuv::wexa {

class FrameWidgetMenuClose;
class ToolTipSafeLink;

class BundleView : public Bundle {
 public:
  enum Plane { Plane_WORKSPACE = 0, Plane_DIALOG, Plane_POPUP, Plane_OVERLAY, NBR_PLANES };
  static const char* const PLANE_NAMES[NBR_PLANES];

  // Makes and owns a view on the window.
  explicit BundleView(ulix::Window& window);
  // On an existing view, not owned.
  explicit BundleView(ulix::View& view);
  ~BundleView() override;

  ulix::Window* get_window() const { return _window; }
  ulix::View& get_view() const { return *_view; }
  dravo::View& get_drawing_view() const { return *_drawing_view; }
  Size get_size() const;

  void activate();
  // Blocks until the render thread has detached the drawing root.
  bool deactivate();
  // Sizes the planes to the root frame, then sends EventBundleView type 0.
  void update_layout();

  void add_time_listener(int key, ulix::View::TimeListener& listener);
  void remove_time_listener(int key);
  void add_event_listener(int key, ulix::View::EventListener& listener);
  void remove_event_listener(int key);

  // Hand the named layer's children to the drawing root, or to a plane.
  void adopt_named_layer(const std::string& name);
  void adopt_named_layer(const std::string& name, int plane);

  // The window's one menu, in the popup plane: opened at the pointer of the
  // view's current event for the opener's link, replacing any menu open
  // before; while it is open nothing reaches the planes below. Closing fades
  // it out; closing now takes it away at once.
  void open_menu(WidgetMenuRoot::SafeLink& link);
  void close_menu();
  void close_menu_now();
  WidgetMenuRoot* get_menu_root() const { return _menu_root.get(); }
  FrameWidgetMenuClose* get_menu_close_frame() const { return _menu_close_frame.get(); }

  // The window's one tool tip, in the overlay plane. Showing places it below
  // the anchor (above when there is no room), near the pointer's x and inside
  // the view, then brings it in after half a second; the latest show wins.
  // Hiding fades it out, but only for the link whose tip shows.
  void show_tool_tip(ToolTipSafeLink& link, const Point& pointer, const Rect& anchor, const std::string& text);
  void hide_tool_tip(ToolTipSafeLink& link);
  // A link going away, or moving to another view, stops being told when this
  // view goes.
  void forget_tool_tip_link(ToolTipSafeLink& link) { _tool_tip_links.erase(&link); }
  PrimToolTip& use_tool_tip() { return *_tool_tip; }
  int get_tool_tip_id() const { return _tool_tip_id; }

 private:
  void build();

  ulix::Window* _window = nullptr;
  bool _owns_view = false;
  ulix::View* _view = nullptr;
  dravo::View* _drawing_view = nullptr;
  std::map<std::string, dravo::AutoPrimPtr<dravo::Layer>> _layer_map;
  ulix::AutoFramePtr<ulix::Frame> _plane_frames[NBR_PLANES];
  dravo::AutoPrimPtr<dravo::Layer> _plane_layers[NBR_PLANES];
  ulix::AutoFramePtr<FrameWidgetMenuClose> _menu_close_frame;
  mem::SharedPtr<WidgetMenuRoot> _menu_root;
  dravo::AutoPrimPtr<PrimToolTip> _tool_tip;
  int _tool_tip_id = 0;
  // Every link that has shown a tip here: they outlive views in widgets that
  // are torn down after their window, and must not call back into a dead one.
  std::set<ToolTipSafeLink*> _tool_tip_links;
};

}  // namespace nuv::wexa
