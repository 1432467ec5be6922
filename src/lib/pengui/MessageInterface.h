// Everything that happens in the editor travels as a message: a small object
// built on the stack by its sender and passed by reference to a receiver's
// `handle_message`, which recognises the kind by the message's dynamic type.
// Down messages (`MessageDown`) go from the window into the node trees and to
// controls, or straight to one handler; up messages (`MessageUp`) are requests
// that climb parent by parent until the window carries them out. The mixins
// mark a facet, so a receiver can ask for any mouse or any drawing message.
// GUI thread only.
//
//   pengui::MouseClick click(area, pos, 1, 0, 0);
//   int result = control.handle_message(click);   // 0 handled, -1 not
//   if (auto* m = dynamic_cast<const pengui::MouseMessage*>(&msg)) { ... }
#pragma once

#include <cstdint>

#include "pengui/Rect.h"

namespace pengui {

class MessageInterface {
 public:
  virtual ~MessageInterface() = default;
};

// Results throughout the toolkit: 0 handled, -1 not handled or no receiver;
// a forwarding receiver answers what the receiver it forwarded to answered.
class MessageHandlerInterface {
 public:
  virtual ~MessageHandlerInterface() = default;
  virtual int32_t handle_message(MessageInterface& msg) = 0;
};

// The area of the messages that concern the whole window.
inline constexpr Rect kWholeWindowArea(-32000, -32000, 32000, 32000);

class MessageDown : public MessageInterface {
 public:
  explicit MessageDown(const Rect& area) : _area(area) {}
  // The four sides in the order top, left, bottom, right.
  MessageDown(int32_t top, int32_t left, int32_t bottom, int32_t right) : _area(left, top, right, bottom) {}

  const Rect& get_area() const { return _area; }

 private:
  Rect _area;
};

class MessageUp : public MessageInterface {};

class MouseMessage {
 public:
  virtual ~MouseMessage() = default;
};

class GraphicMessage {
 public:
  virtual ~GraphicMessage() = default;
};

class KeyboardMessage {
 public:
  virtual ~KeyboardMessage() = default;
};

class TimerMessage {
 public:
  virtual ~TimerMessage() = default;
};

}  // namespace pengui
