// Test controls of the window system's message side. A failed PostMessage
// (or PostThreadMessage, RegisterClass, CreateWindowEx, SetWindowLongPtr,
// MsgWaitForMultipleObjects) is injected with win32test::inject_failure.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win32test {

// Messages posted to a thread's queue and not yet retrieved (0 when the
// thread has no queue).
size_t posted_message_count(uint32_t thread_id);

// True once the thread has a message queue.
bool has_message_queue(uint32_t thread_id);

// Windows that exist, on every thread.
size_t window_count();

}  // namespace win32test
