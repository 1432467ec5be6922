// A button-like frame: turns presses, releases, drags and hovering of
// button 1 into callbacks. Starts 0 × 0, so an unsized one catches nothing.
//
//   nuv::ulix::FrameSignal& zone = *_zone;   // an AutoFramePtr<FrameSignal>
//   zone.set_size(wexa::Size(60, 20));
//   zone._click = nuv::util::Delegate::bind<&Page::on_click>(this);   // int on_click(FrameSignal::Event&)
#pragma once

#include "nuv/ulix/EventDispatcherStandard.h"
#include "nuv/ulix/Frame.h"
#include "nuv/util/Delegate.h"

namespace nuv::ulix {

class FrameSignal : public Frame {
 public:
  // The record handed to every callback.
  class Event {
   public:
    virtual ~Event() = default;
    FrameSignal* _frame = nullptr;
    ulix::Event* _event = nullptr;
    bool _pressed = false;
    bool _inside = false;
    double _press_time = 0;
    double _previous_time = 0;
    double _time = 0;
  };

  FrameSignal();
  ~FrameSignal() override;

  void mouse_entered(ulix::Event& event) override;
  void mouse_exited(ulix::Event& event) override;

  void set_click_on_press(bool flag) { _click_on_press = flag; }
  bool is_click_on_press() const { return _click_on_press; }
  void reset_hit_test();
  void tick(ulix::Event& event);
  const Event& get_record() const { return _record; }

  // Each called with the record; set by the owner.
  util::Delegate _hover_enter;
  util::Delegate _hover_leave;
  util::Delegate _press;
  util::Delegate _release;
  util::Delegate _drag_enter;
  util::Delegate _drag_leave;
  util::Delegate _click;
  util::Delegate _tick;
  // Answers non-zero when the pointer is over the frame.
  util::Delegate _hit_test;

 private:
  void on_press(ulix::Event& event);
  void on_release(ulix::Event& event);
  void on_drag(ulix::Event& event);
  void on_user_input_lost(ulix::Event& event);
  int default_hit_test(Event& record);
  void begin(ulix::Event& event);
  void set_inside(bool inside);
  bool run_hit_test();

  EventDispatcherStandard<FrameSignal> _dispatcher;
  Event _record;
  bool _click_on_press = false;
};

}  // namespace nuv::ulix
