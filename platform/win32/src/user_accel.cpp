// Keyboard accelerator tables. TranslateAccelerator turns a key press that
// matches an entry (virtual key with exactly its Shift, Ctrl and Alt, from
// the key state the thread's messages gave) into WM_COMMAND with the
// entry's command in the low word and 1 in the high word, sent to the window
// before it returns, as Windows does.
#include <map>
#include <mutex>
#include <vector>

#include "stand_in.h"
#include "user_internal.h"

namespace {

struct AccelTable {
  std::mutex mutex;
  std::map<HACCEL, std::vector<ACCEL>> tables;
  uintptr_t next = 0x70000;
};

AccelTable& accel_table() {
  static AccelTable* t = new AccelTable;  // lives until exit
  return *t;
}

HACCEL create(LPACCEL entries, int count) {
  if (!entries || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (win32::injected_failure("CreateAcceleratorTable")) return nullptr;
  auto& t = accel_table();
  std::lock_guard<std::mutex> lock(t.mutex);
  HACCEL handle = reinterpret_cast<HACCEL>(t.next);
  t.next += 4;
  t.tables.emplace(handle, std::vector<ACCEL>(entries, entries + count));
  return handle;
}

bool key_down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

int translate(HWND hwnd, HACCEL handle, LPMSG msg) {
  if (!msg || !hwnd) return 0;
  std::vector<ACCEL> entries;
  {
    auto& t = accel_table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.tables.find(handle);
    if (it == t.tables.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    entries = it->second;
  }
  const bool key_message = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  const bool char_message = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (!key_message && !char_message) return 0;
  BYTE held = 0;
  if (key_down(VK_SHIFT)) held |= FSHIFT;
  if (key_down(VK_CONTROL)) held |= FCONTROL;
  if (key_down(VK_MENU)) held |= FALT;
  for (const ACCEL& entry : entries) {
    bool match;
    if (entry.fVirt & FVIRTKEY) {
      match = key_message && entry.key == static_cast<WORD>(msg->wParam) &&
              (entry.fVirt & (FSHIFT | FCONTROL | FALT)) == held;
    } else {
      // Character entries: the character itself, Alt as asked.
      match = char_message && entry.key == static_cast<WORD>(msg->wParam) &&
              ((entry.fVirt & FALT) != 0) == ((held & FALT) != 0);
    }
    if (!match) continue;
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
    return 1;
  }
  return 0;
}

}  // namespace

extern "C" {

HACCEL WINAPI CreateAcceleratorTableA(LPACCEL entries, int count) { return create(entries, count); }
HACCEL WINAPI CreateAcceleratorTableW(LPACCEL entries, int count) { return create(entries, count); }

BOOL WINAPI DestroyAcceleratorTable(HACCEL handle) {
  auto& t = accel_table();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.tables.erase(handle) ? TRUE : FALSE;
}

int WINAPI CopyAcceleratorTableA(HACCEL handle, LPACCEL out, int room) {
  auto& t = accel_table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.tables.find(handle);
  if (it == t.tables.end()) return 0;
  const int count = static_cast<int>(it->second.size());
  if (!out) return count;
  const int n = room < count ? room : count;
  for (int i = 0; i < n; ++i) out[i] = it->second[static_cast<size_t>(i)];
  return n;
}

int WINAPI TranslateAcceleratorA(HWND hwnd, HACCEL handle, LPMSG msg) { return translate(hwnd, handle, msg); }
int WINAPI TranslateAcceleratorW(HWND hwnd, HACCEL handle, LPMSG msg) { return translate(hwnd, handle, msg); }

}  // extern "C"
