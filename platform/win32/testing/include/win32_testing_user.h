// Test controls of the window system's message side. A failed PostMessage
// (or PostThreadMessage, RegisterClass, CreateWindowEx, SetWindowLongPtr,
// MsgWaitForMultipleObjects) is injected with win32test::inject_failure.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win32/seams.h"

namespace win32test {

// Messages posted to a thread's queue and not yet retrieved (0 when the
// thread has no queue).
using win32::seams::posted_message_count;

// True once the thread has a message queue.
using win32::seams::has_message_queue;

// Windows that exist, on every thread.
using win32::seams::window_count;

}  // namespace win32test
