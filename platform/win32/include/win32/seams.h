// Where the tests' library (win32_testing*.h, which documents each of them)
// reaches the stand-in's state: setting a responder, injecting a failure,
// moving the clock, counting what is alive. Nothing in the stand-in calls
// them and no program reads a switch through them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win32/d3d9_adapter.h"
#include "win32/dialog_requests.h"
#include "win32/menu_entries.h"

struct HWND__;
struct HMENU__;
struct HICON__;
struct IDataObject;
struct IDirect3DDevice9;
struct _XDisplay;  // Xlib's Display

namespace win32::seams {

// Failures, the clock, debug output, the world and durable moves.
void inject_failure(const char* function, uint32_t error, int count = 1);
void clear_injected_failures();
void advance_clock_ms(int64_t ms);
int64_t clock_offset_ms();
void hold_clock(bool hold);
void set_debug_sink(std::function<void(const std::string&)> sink);
std::string world_folder();
void set_durable_moves(bool durable);

// The desktop around top-level windows.
struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};
struct DropResult {
  bool reached = false;  // a registered target was found
  long enter = 0;        // DragEnter's result
  uint32_t enter_effect = 0;
  bool dropped = false;  // Drop was called
  long drop = 0;
  uint32_t drop_effect = 0;
};
void set_screen_size(int width, int height);
void switch_application(bool back);
ScreenRect drag_window_edge(HWND__* window, int edge, ScreenRect proposed);
HICON__* current_cursor();
size_t icon_count();
std::vector<uint32_t> clipboard_formats();
bool clipboard_text(std::u16string* text);
std::vector<uint8_t> clipboard_bytes(uint32_t format);
void clear_clipboard();
size_t global_memory_count();
std::vector<MenuEntry> menu_items(HMENU__* menu);
int menu_bar_draw_count(HWND__* window);
IDataObject* make_file_drop(const std::vector<std::u16string>& paths);
IDataObject* make_data_without_files();
DropResult drop(IDataObject* data, int x, int y, uint32_t key_state = 0);

// Dialogs.
void set_file_dialog_responder(FileDialogResponder responder);
void set_message_box_responder(MessageBoxResponder responder);
void set_folder_browser_responder(FolderBrowserResponder responder);
void set_folder_browser_tree(bool present);
void record_dialog_requests(bool on);
std::vector<FolderBrowserRequest> folder_browser_requests();
std::vector<FileDialogRequest> file_dialog_requests();
std::vector<MessageBoxRequest> message_box_requests();
void clear_dialog_requests();

// The keyboard.
void set_key_down(unsigned vk, bool down);
void reset_keyboard();
void set_key_name(unsigned scan_code, bool extended, const char* name);

// MIDI.
bool set_midi_ports(const std::vector<std::string>& input_names, const std::vector<std::string>& output_names);
bool midi_inject(const std::string& input_name, uint32_t short_msg);
bool midi_inject_callback(const std::string& input_name, uint32_t msg, uint64_t param_1, uint64_t param_2);

// The registry.
std::string registry_folder();
int open_registry_key_count();

// The window system and the X11 presenter.
void pointer_position(int* x, int* y);
int cursor_count();
void steal_capture();
void set_menu_responder(MenuResponder responder);
std::vector<MenuRequest> menu_requests();
void clear_menu_requests();
void set_url_opener(UrlOpener opener);
size_t timer_count();
size_t gdi_object_count();
size_t device_context_count();
size_t menu_count();
size_t x11_resource_count();
void set_x11_shared_memory(bool allowed);
size_t x11_selection_reads();
bool stop_x11_clipboard_bridge();
bool x11_trapped(_XDisplay* display, const std::function<void()>& calls);
size_t posted_message_count(uint32_t thread_id);
bool has_message_queue(uint32_t thread_id);
size_t window_count();

}  // namespace win32::seams

namespace win32::seams::d3d9 {

using win32::d3d9::AdapterIdentity;
using win32::d3d9::Call;
using win32::d3d9::CapsProfile;
using win32::d3d9::Frame;
using win32::d3d9::RecordedCall;

void reset();
void set_caps_profile(CapsProfile profile, bool blend_op = true);
void set_adapter_identity(const AdapterIdentity& identity);
void set_adapter_ordinal(uint32_t ordinal);
void set_refresh_rate(uint32_t hz);
void set_direct3d_available(bool available);
void inject_result(Call call, int32_t result, int count = 1, int skip = 0);
void lose_device_at_present(int n, int lost_answers = 1);
void lose_devices(int lost_answers = 1);
void start_recording();
void stop_recording();
std::vector<RecordedCall> recorded_calls();
void clear_recorded_calls();
Frame presented(HWND__* window);
size_t live_devices();
size_t live_resources(IDirect3DDevice9* device);

}  // namespace win32::seams::d3d9
