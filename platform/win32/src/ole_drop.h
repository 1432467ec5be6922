// The drop targets that windows registered (RegisterDragDrop).
#pragma once

#include <ole2.h>

#include <utility>

namespace win32::ole {

// The registered target of the window or of its nearest ancestor, with that
// window; nulls when none has one.
std::pair<HWND, IDropTarget*> drop_target_for(HWND hwnd);

}  // namespace win32::ole
