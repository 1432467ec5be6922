// The input frame over a scroll bar: keeps its own copy of the scroll
// numbers (content length C, position S, view length V), works out where
// the thumb lies, and lets the first mouse button drag the thumb. A press
// elsewhere on the track is left alone. Dragging asks the bar's bundle to
// scroll; the bundle clamps and feeds the numbers back through the setters.
// GUI thread only.
//
//   bar_frame->set_size(wexa::Size(7, 200));
//   bar_frame->set_position(0);            // S
//   bar_frame->set_view_size(250);         // V
//   bar_frame->set_content_size(1000);     // C: the thumb spans 1 to 51
#pragma once

#include "nuv/ulix/EventDispatcherStandard.h"
#include "nuv/ulix/Frame.h"
#include "nuv/ulix/TrackerBase.h"

namespace nuv::pinst {

class BundleScrollBar;

class FrameScrollBar : public ulix::Frame {
 public:
  // Drags the thumb from the position it had at the press.
  class TrackerValue : public ulix::TrackerBase {
   public:
    explicit TrackerValue(FrameScrollBar& bar) : TrackerBase(bar), _bar(bar) {}

   protected:
    bool do_start(ulix::Event& event) override;
    void do_track(ulix::Event& event) override;
    void do_stop(ulix::Event&) override {}
    void do_cancel() override {}

   private:
    FrameScrollBar& _bar;
  };

  // The shortest thumb, in pixels.
  static constexpr float MIN_THUMB = 16;

  explicit FrameScrollBar(BundleScrollBar& bundle);
  ~FrameScrollBar() override;

  // Each one moves the thumb's hit area, from the frame's size at that
  // moment.
  void set_content_size(float size);
  void set_position(float position);
  void set_view_size(float size);

  void mouse_capture_lost(ulix::Event& event) override;

  // The thumb's hit area along the bar, both ends included: [top, top +
  // length]. Without room for a thumb it is the single coordinate 0.
  float get_thumb_top() const { return _thumb_top; }
  float get_thumb_length() const { return _thumb_length; }
  bool is_dragging() const { return _tracker.is_tracking(); }

 private:
  void update_thumb();
  // Along the bar's axis.
  float along(const wexa::Point& p) const;
  float get_length() const;

  void on_press(ulix::Event& event) { _tracker.start(event); }
  void on_drag(ulix::Event& event);
  void on_release(ulix::Event& event) { _tracker.stop(event); }
  void on_input_lost(ulix::Event& event);

  BundleScrollBar& _bundle;
  ulix::EventDispatcherStandard<FrameScrollBar> _dispatcher;
  TrackerValue _tracker;
  float _content_size = 0;
  float _position = 0;
  float _view_size = 0;
  float _thumb_top = 0;
  float _thumb_length = 0;
  float _drag_start = 0;
};

}  // namespace nuv::pinst
