// A modal message box with OK, OK and Cancel, or Yes and No, built on the
// stack for each message.
//
//   sys::SimpleMessageBox box;
//   if (box.show("Conflict", path + "\nalready exists. Overwrite ?",
//                sys::SimpleMessageBox::kOkCancel, 1) == 0) { save(); }
#pragma once

#include <string>

namespace sys {

class SimpleMessageBox {
 public:
  enum Buttons { kOk = 0, kOkCancel = 1, kYesNo = 2 };

  virtual ~SimpleMessageBox() = default;

  // Default button 0 to 3 is the first to fourth button. Answers 0 for OK or
  // Yes, 1 for Cancel or No, -1 when the box could not be shown.
  int show(const std::string& title, const std::string& message, int buttons, int default_button);
};

}  // namespace sys
