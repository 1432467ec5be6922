// Movable global memory and the clipboard, a store of this process. The
// clipboard answers exactly what was put on it: no format is made from
// another (CF_TEXT is not turned into CF_UNICODETEXT or back).
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "stand_in.h"
#include "user_internal.h"
#include "win32/user_input.h"
#include "win32/seams.h"
#include "x11_clipboard.h"

namespace {

// A block of global memory, shared so that a caller that found it keeps its bytes alive after
// GlobalFree erases it from the table. `size` is what was asked for, even when the buffer is
// larger, and `locks` counts GlobalLock calls not yet undone.
struct Block {
  std::unique_ptr<BYTE[]> data;
  size_t size = 0;
  int locks = 0;
};

struct GlobalTable {
  std::mutex mutex;
  std::map<HGLOBAL, std::shared_ptr<Block>> blocks;
  // Handles of movable blocks come from this counter, 8 apart, and a counted handle is never given
  // out twice.
  uintptr_t next = 0x90000;
};

GlobalTable& globals() {
  // It is never deleted, so calls made while static objects are being destroyed still find the
  // table.
  static GlobalTable* t = new GlobalTable;  // lives until exit
  return *t;
}

// The block of a handle, or null with ERROR_INVALID_HANDLE (table mutex held).
std::shared_ptr<Block> find_block_locked(GlobalTable& t, HGLOBAL handle) {
  auto it = t.blocks.find(handle);
  if (it == t.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second;
}

// This takes the table mutex itself. The clipboard code calls it, and GlobalFree, while holding
// the clipboard mutex, so the order is always the clipboard mutex first and then the table mutex.
std::shared_ptr<Block> find_block(HGLOBAL handle) {
  auto& t = globals();
  std::lock_guard<std::mutex> lock(t.mutex);
  return find_block_locked(t, handle);
}

struct Clipboard {
  std::mutex mutex;
  bool open = false;
  DWORD open_thread = 0;
  HWND open_window = nullptr;
  HWND owner = nullptr;
  // It tells CloseClipboard to announce the program's ownership on the display, and tells
  // take_display_clipboard to leave the store alone meanwhile.
  bool emptied = false;  // EmptyClipboard since OpenClipboard
  std::vector<std::pair<UINT, HGLOBAL>> formats;  // in the order they were set
};

Clipboard& clipboard() {
  static Clipboard* c = new Clipboard;  // lives until exit
  return *c;
}

// Whether the calling thread has the clipboard open, else false with
// ERROR_CLIPBOARD_NOT_OPEN (clipboard mutex held).
bool opened_here_locked(const Clipboard& c) {
  if (c.open && c.open_thread == GetCurrentThreadId()) return true;
  SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return false;
}

// The handle a format holds, or null when the format is not there
// (clipboard mutex held).
HGLOBAL* find_format_locked(Clipboard& c, UINT format) {
  // The pointer points into `formats` and is valid only while the mutex is held and the vector is
  // unchanged.
  for (auto& [f, handle] : c.formats)
    if (f == format) return &handle;
  return nullptr;
}

// The clipboard takes the block over; a format set again replaces the old
// one (clipboard mutex held).
void put_format_locked(Clipboard& c, UINT format, HGLOBAL handle) {
  // A format keeps its first place in the order. Setting format 13 to h1 and then to h2 frees h1
  // in that slot, while setting the same handle again frees nothing.
  if (HGLOBAL* held = find_format_locked(c, format)) {
    if (*held && *held != handle) GlobalFree(*held);
    *held = handle;
    return;
  }
  c.formats.emplace_back(format, handle);
}

void free_formats_locked(Clipboard& c) {
  for (auto& [format, handle] : c.formats)
    if (handle) GlobalFree(handle);
  c.formats.clear();
}

// Replaces the formats with one text (or none), as another program's copy does.
void replace_with_text_locked(Clipboard& c, const std::u16string* text) {
  // The owner is cleared because the text comes from another client, not from a window of this
  // process.
  free_formats_locked(c);
  c.owner = nullptr;
  if (!text) return;
  // The terminator is included, so "ab" takes (2 + 1) * 2 = 6 bytes.
  const size_t bytes = (text->size() + 1) * sizeof(char16_t);
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, bytes);
  // If the allocation fails, the clipboard is left empty.
  if (!handle) return;
  std::memcpy(GlobalLock(handle), text->c_str(), bytes);
  GlobalUnlock(handle);
  c.formats.emplace_back(CF_UNICODETEXT, handle);
}

// On a display the clipboard is the CLIPBOARD selection: another client's
// text replaces what the store held. The program's own selection reads the
// store as it is.
void take_display_clipboard() {
  {
    // What the program is putting on it right now stays.
    auto& c = clipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.open && c.emptied) return;
  }
  std::u16string text;
  const auto result = win32::user::x11p::read_display_clipboard(&text);
  using win32::user::x11p::ReadResult;
  // Any other result leaves the store as it is.
  if (result != ReadResult::kText && result != ReadResult::kNoText) return;
  auto& c = clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  replace_with_text_locked(c, result == ReadResult::kText ? &text : nullptr);
}

}  // namespace

namespace win32::user {

// Units are read little-endian, a pair of bytes at a time, up to the first zero unit or the end of
// the block, and an odd last byte is ignored. The bytes 'h',0,'i',0,0,0 give "hi". It answers true
// even when the text is empty, and false when no CF_UNICODETEXT block is held.
bool stored_clipboard_text(std::u16string* text) {
  HGLOBAL handle = nullptr;
  auto& c = clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  for (auto& [f, h] : c.formats)
    if (f == CF_UNICODETEXT) handle = h;
  auto block = handle ? find_block(handle) : nullptr;
  if (!block) return false;
  text->clear();
  const BYTE* bytes = block->data.get();
  for (size_t i = 0; i + 1 < block->size; i += 2) {
    const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (unit == 0) break;
    *text += unit;
  }
  return true;
}

}  // namespace win32::user

extern "C" {

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
  if (win32::injected_failure("GlobalAlloc")) return nullptr;
  auto block = std::make_shared<Block>();
  block->size = bytes;
  // A request for 0 bytes still gets a 1-byte buffer, so `data` is not null and success is told
  // apart from failure, while `size` stays 0.
  block->data.reset(new (std::nothrow) BYTE[bytes ? bytes : 1]);
  if (!block->data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (flags & GMEM_ZEROINIT) std::memset(block->data.get(), 0, bytes);
  auto& t = globals();
  std::lock_guard<std::mutex> lock(t.mutex);
  // A fixed block's handle is its address; a movable one gets a handle of its own.
  HGLOBAL handle;
  if (flags & GMEM_MOVEABLE) {
    handle = reinterpret_cast<HGLOBAL>(t.next);
    t.next += 8;
  } else {
    // A fixed block's handle is the buffer's address itself, which GlobalLock then returns
    // unchanged.
    handle = block->data.get();
  }
  t.blocks.emplace(handle, std::move(block));
  return handle;
}

LPVOID WINAPI GlobalLock(HGLOBAL handle) {
  auto& t = globals();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto block = find_block_locked(t, handle);
  if (!block) return nullptr;
  // Blocks never move, so every lock returns the same pointer.
  ++block->locks;
  return block->data.get();
}

BOOL WINAPI GlobalUnlock(HGLOBAL handle) {
  auto& t = globals();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto block = find_block_locked(t, handle);
  if (!block) return FALSE;
  if (block->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  --block->locks;
  // As on Windows, FALSE with NO_ERROR means the last lock was released, not that the call failed.
  if (block->locks == 0) {
    SetLastError(NO_ERROR);
    return FALSE;
  }
  return TRUE;
}

// An unknown handle answers 0, with ERROR_INVALID_HANDLE set by the lookup.
SIZE_T WINAPI GlobalSize(HGLOBAL handle) {
  auto block = find_block(handle);
  return block ? block->size : 0;
}

// On success it answers null, and on an unknown handle it answers the handle back. A block is
// erased whatever its lock count is, and its bytes live on while a shared_ptr to it is held.
HGLOBAL WINAPI GlobalFree(HGLOBAL handle) {
  auto& t = globals();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (!find_block_locked(t, handle)) return handle;
  t.blocks.erase(handle);
  return nullptr;
}

BOOL WINAPI OpenClipboard(HWND owner) {
  if (win32::injected_failure("OpenClipboard")) return FALSE;
  auto& c = clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  // The thread that has the clipboard open may open it again, and the window it passes then
  // replaces the one given before.
  if (c.open && c.open_thread != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  c.open = true;
  c.open_thread = GetCurrentThreadId();
  c.open_window = owner;
  return TRUE;
}

BOOL WINAPI CloseClipboard(void) {
  auto& c = clipboard();
  bool emptied;
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!opened_here_locked(c)) return FALSE;
    c.open = false;
    c.open_thread = 0;
    c.open_window = nullptr;
    emptied = std::exchange(c.emptied, false);
  }
  // The display is told only after the mutex is released, and only when EmptyClipboard ran during
  // this open.
  if (emptied) win32::user::x11p::clipboard_owned_by_program();
  return TRUE;
}

BOOL WINAPI EmptyClipboard(void) {
  if (win32::injected_failure("EmptyClipboard")) return FALSE;
  auto& c = clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!opened_here_locked(c)) return FALSE;
  free_formats_locked(c);
  // The window given to OpenClipboard becomes the owner that GetClipboardOwner reports.
  c.owner = c.open_window;
  c.emptied = true;
  return TRUE;
}

HANDLE WINAPI SetClipboardData(UINT format, HANDLE handle) {
  if (win32::injected_failure("SetClipboardData")) return nullptr;
  auto& c = clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!opened_here_locked(c)) return nullptr;
  if (format == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The clipboard now owns the handle and frees it when the format is replaced or emptied.
  put_format_locked(c, format, handle);
  return handle;
}

// The handle answered stays owned by the clipboard. A missing format answers null with NO_ERROR,
// so it is told apart from the not-open error.
HANDLE WINAPI GetClipboardData(UINT format) {
  take_display_clipboard();
  auto& c = clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!opened_here_locked(c)) return nullptr;
  if (HGLOBAL* held = find_format_locked(c, format)) return *held;
  SetLastError(NO_ERROR);
  return nullptr;
}

UINT WINAPI EnumClipboardFormats(UINT format) {
  // The display is read only when an enumeration starts, so the list cannot change between steps.
  // With formats [1, 13], EnumClipboardFormats(0) gives 1, then 1 gives 13, then 13 gives 0.
  if (format == 0) take_display_clipboard();
  auto& c = clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!opened_here_locked(c)) return 0;
  SetLastError(NO_ERROR);
  if (format == 0) return c.formats.empty() ? 0 : c.formats.front().first;
  for (size_t i = 0; i < c.formats.size(); ++i)
    if (c.formats[i].first == format) return i + 1 < c.formats.size() ? c.formats[i + 1].first : 0;
  return 0;
}

// Unlike GetClipboardData, this and CountClipboardFormats do not need the clipboard to be open.
BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
  take_display_clipboard();
  auto& c = clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (find_format_locked(c, format)) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

int WINAPI CountClipboardFormats(void) {
  take_display_clipboard();
  auto& c = clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  return static_cast<int>(c.formats.size());
}

HWND WINAPI GetClipboardOwner(void) {
  auto& c = clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.owner;
}

}  // extern "C"

namespace win32 {

// Bytes are put on the clipboard without opening it, and neither the owner nor `emptied` is
// touched.
void set_clipboard_bytes(uint32_t format, const std::vector<uint8_t>& bytes) {
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!handle) return;
  std::memcpy(GlobalLock(handle), bytes.data(), bytes.size());
  GlobalUnlock(handle);
  auto& c = clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  put_format_locked(c, format, handle);
}

}  // namespace win32

namespace win32::seams {

std::vector<uint32_t> clipboard_formats() {
  auto& c = clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  std::vector<uint32_t> out;
  for (auto& [f, handle] : c.formats) out.push_back(f);
  return out;
}

std::vector<uint8_t> clipboard_bytes(uint32_t format) {
  HGLOBAL handle = nullptr;
  {
    auto& c = clipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (HGLOBAL* held = find_format_locked(c, format)) handle = *held;
  }
  auto block = handle ? find_block(handle) : nullptr;
  if (!block) return {};
  // The whole block is copied, `size` bytes, terminator and all.
  return std::vector<uint8_t>(block->data.get(), block->data.get() + block->size);
}

void clear_clipboard() {
  auto& c = clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  // The open state is left as it is, and only the formats and the owner are reset.
  free_formats_locked(c);
  c.owner = nullptr;
}

size_t global_memory_count() {
  auto& t = globals();
  std::lock_guard<std::mutex> lock(t.mutex);
  // The count takes in blocks the clipboard holds as well as those callers hold.
  return t.blocks.size();
}

}  // namespace win32::seams
