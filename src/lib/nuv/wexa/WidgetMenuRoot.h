// An open menu: made by BundleView::open_menu at the pointer, in the view's
// popup plane, for the opener holding a SafeLink. Its items are stacked in
// columns; when they are taller than the view (less 20 px) they flow into
// as many columns as it takes, and when those columns are wider than the
// view the menu shows whole pages of them between two page arrows. The
// layout runs at the end of the GUI pass (the root is an embedder), and
// keeps the menu inside the view.
//
//   class Panel {
//     nuv::wexa::WidgetMenuRoot::SafeLink _menu_link;   // closes its menu when it goes
//     void on_right_click() {
//       view.open_menu(_menu_link);
//       _menu_link.get_root()->push_back(item);
//       _menu_link.get_root()->set_delegate(Delegate::bind<&Panel::on_menu>(this));
//     }
//   };
//
// GUI thread only.
#pragma once

#include "nuv/dravo/AutoPrimPtr.h"
#include "nuv/dravo/Layer.h"
#include "nuv/dravo/LayerClip.h"
#include "nuv/ulix/AutoFramePtr.h"
#include "nuv/ulix/Frame.h"
#include "nuv/ulix/FrameSignal.h"
#include "nuv/util/Delegate.h"
#include "nuv/wexa/PrimMenuRoot.h"
#include "nuv/wexa/WidgetCreationHelper.h"
#include "nuv/wexa/WidgetEmbedderBase.h"
#include "nuv/wexa/WidgetMenuNodeBase.h"

namespace nuv::wexa {

class BundleView;

class WidgetMenuRoot : public WidgetMenuNodeBase, public WidgetEmbedderBase,
                       public WidgetCreationHelper<WidgetMenuRoot> {
 public:
  // The opener's handle on the menu it opened: the menu closes when the
  // handle goes, or when it asks (close), as long as it is still the
  // menu's opener.
  class SafeLink {
   public:
    SafeLink() = default;
    SafeLink(const SafeLink&) = delete;
    SafeLink& operator=(const SafeLink&) = delete;
    virtual ~SafeLink();

    WidgetMenuRoot* get_root() const { return _root; }
    void close();

   private:
    friend class WidgetMenuRoot;
    WidgetMenuRoot* _root = nullptr;
  };

  // The room kept free around the menu inside the view, the page arrows'
  // width, and how long paging and the fades take.
  static constexpr float VIEW_MARGIN = 20;
  static constexpr float ARROW_WIDTH = 20;
  static constexpr float SHADOW_HEIGHT = 10;
  static constexpr double SCROLL_DURATION = 0.25;
  static constexpr double FADE_DURATION = 0.25;
  static constexpr float DIMMED_ARROW = 0.25f;

  // Made by BundleView::open_menu.
  WidgetMenuRoot();
  // The primitive lingers for the closing fade; the opener's link is cleared.
  ~WidgetMenuRoot() override;

  // Marks the layout dirty and queues the root with the layout manager.
  void invalidate_layout() override;
  void get_layout_margin(Rect& out) override { out = Rect(); }
  void do_set_origin(const Point& p, double duration, dravo::TransitionFunction transition) override;
  void do_set_size(const Size& s, double duration, dravo::TransitionFunction transition) override;
  bool do_set_enabled(bool enabled) override;
  bool do_set_visible(bool visible) override;
  void do_set_frame_enabled(bool enabled) override;
  void process_layout() override;

  // The receiver of item actions (an int function of WidgetMenuBase::Event&);
  // by default a value of 0 hides the menu.
  void set_delegate(const util::Delegate& delegate) { _delegate = delegate; }
  void notify(int value);
  void page_back() { scroll_to(_first_column - _nbr_visible_columns); }
  void page_forward() { scroll_to(_first_column + _nbr_visible_columns); }
  void scroll_to(int column);

  // The first BundleView up the bundle tree, or null.
  BundleView* find_view() const;
  SafeLink* get_link() const { return _link; }
  void set_link(SafeLink* link);
  double get_open_time() const { return _open_time; }
  int get_nbr_columns() const { return _nbr_columns; }
  int get_nbr_visible_columns() const { return _nbr_visible_columns; }
  int get_first_column() const { return _first_column; }
  float get_column_width() const { return _column_width; }
  PrimMenuRoot& use_primitive() const { return *_prim; }
  dravo::LayerClip& use_clip() const { return *_clip; }
  dravo::Layer& use_content() const { return *_content; }
  ulix::Frame& use_frame_content() const { return *_frame_content; }
  ulix::FrameSignal& use_arrow_prev() const { return *_arrow_prev; }
  ulix::FrameSignal& use_arrow_next() const { return *_arrow_next; }

 private:
  int on_default_action(WidgetMenuBase::Event& event);
  int on_arrow_prev(ulix::FrameSignal::Event&);
  int on_arrow_next(ulix::FrameSignal::Event&);
  // Page arrows off, first column shown: the columns fit the view.
  void hide_arrows();

  ulix::AutoFramePtr<ulix::Frame> _frame;
  ulix::AutoFramePtr<ulix::Frame> _frame_content;
  ulix::AutoFramePtr<ulix::FrameSignal> _arrow_prev;
  ulix::AutoFramePtr<ulix::FrameSignal> _arrow_next;
  dravo::AutoPrimPtr<PrimMenuRoot> _prim;
  dravo::AutoPrimPtr<dravo::LayerClip> _clip;
  dravo::AutoPrimPtr<dravo::Layer> _content;
  util::Delegate _delegate;
  double _open_time;
  SafeLink* _link = nullptr;
  int _nbr_columns = 1;
  int _nbr_visible_columns = 1;
  int _first_column = 0;
  float _column_width = 0;
};

}  // namespace nuv::wexa
