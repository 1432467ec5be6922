// Placeholder until the X11 presenter lands.
#include "user_frame.h"
#include "win32_testing_ui.h"

namespace win32::user {
std::shared_ptr<Presenter> make_x11_presenter(uintptr_t, HWND, const RECT&) { return nullptr; }
}  // namespace win32::user

namespace win32test {
size_t x11_resource_count() { return 0; }
}  // namespace win32test
