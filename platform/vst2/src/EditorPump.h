#pragma once

namespace vst2 {

// Delivers the calling thread's queued window messages (effEditIdle).
void pump_editor_messages();

}  // namespace vst2
