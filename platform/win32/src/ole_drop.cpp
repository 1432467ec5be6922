// OLE drag and drop: the drop targets windows register, storage media and
// dropped-file lists.
#include <ole2.h>
#include <shellapi.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "ole_drop.h"
#include "stand_in.h"
#include "user_internal.h"
#include "win32/user_input.h"

extern "C" {
const IID IID_IDataObject = {0x0000010e, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDropTarget = {0x00000122, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
}

namespace {

// The window-to-target table behind every call in this file. Each entry owns one reference to its
// target, taken in RegisterDragDrop and given back in RevokeDragDrop.
struct Targets {
  std::mutex mutex;
  std::map<HWND, IDropTarget*> targets;
};

Targets& targets() {
  // The table is never deleted, so lookups still work in calls that run during static destruction
  // at exit.
  static Targets* t = new Targets;  // lives until exit
  return *t;
}

}  // namespace

namespace win32::ole {

// Holds the lock only for each lookup and releases it before GetParent. The cap of 1000 steps ends
// the walk even if the parent chain never reaches null. For example, child C of a registered
// window P misses on C, then matches on P and yields {P, its target}.
std::pair<HWND, IDropTarget*> drop_target_for(HWND hwnd) {
  for (int depth = 0; hwnd && depth < 1000; ++depth) {
    {
      auto& t = targets();
      std::lock_guard<std::mutex> lock(t.mutex);
      auto it = t.targets.find(hwnd);
      if (it != t.targets.end()) return {hwnd, it->second};
    }
    hwnd = GetParent(hwnd);
  }
  return {nullptr, nullptr};
}

}  // namespace win32::ole

extern "C" {

HRESULT WINAPI RegisterDragDrop(HWND hwnd, LPDROPTARGET target) {
  if (win32::injected_failure("RegisterDragDrop")) return E_FAIL;
  if (!target) return E_INVALIDARG;
  if (!IsWindow(hwnd)) return DRAGDROP_E_INVALIDHWND;
  // A thread without OLE initialised is refused with E_OUTOFMEMORY.
  if (!win32::ole_initialised_on_this_thread()) return E_OUTOFMEMORY;
  {
    auto& t = targets();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.targets.count(hwnd)) return DRAGDROP_E_ALREADYREGISTERED;
    t.targets.emplace(hwnd, target);
  }
  // The reference is taken only after the entry went in, so a refused duplicate leaves the count
  // unchanged.
  target->AddRef();
  return S_OK;
}

HRESULT WINAPI RevokeDragDrop(HWND hwnd) {
  IDropTarget* target = nullptr;
  {
    auto& t = targets();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.targets.find(hwnd);
    if (it == t.targets.end()) return IsWindow(hwnd) ? DRAGDROP_E_NOTREGISTERED : DRAGDROP_E_INVALIDHWND;
    target = it->second;
    t.targets.erase(it);
  }
  // Release runs after the lock is dropped, so a target that is destroyed here never runs with the
  // table's mutex held.
  target->Release();
  return S_OK;
}

void WINAPI ReleaseStgMedium(LPSTGMEDIUM medium) {
  if (!medium) return;
  // When pUnkForRelease is set, releasing it is the whole cleanup. Otherwise only HGLOBAL media
  // are freed; other storage kinds are left alone.
  if (medium->pUnkForRelease) {
    medium->pUnkForRelease->Release();
  } else if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal) {
    GlobalFree(medium->hGlobal);
  }
  // Zeroing leaves pUnkForRelease null and tymed at TYMED_NULL, so a second call frees nothing.
  std::memset(medium, 0, sizeof *medium);
}

// Parses every name from the DROPFILES block on each call. Index 0xFFFFFFFF returns the count. A
// null buffer returns the name's length without its terminator. Otherwise at most room-1
// characters are copied and terminated. For example, "a.txt" with room 4 gives "a.t" and returns
// 3. Room 0 or an index past the end returns 0.
UINT WINAPI DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT room) {
  if (win32::injected_failure("DragQueryFileW")) return 0;
  HGLOBAL block = reinterpret_cast<HGLOBAL>(drop);
  const SIZE_T size = GlobalSize(block);
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
  if (!bytes) return 0;
  UINT result = 0;
  DROPFILES header{};
  // A block smaller than the header leaves the header zeroed, and the check below then yields no
  // names.
  if (size >= sizeof header) std::memcpy(&header, bytes, sizeof header);
  // Walks the names without reading past the block, whatever it holds.
  std::vector<std::u16string> names;
  // pFiles must point past the header and no further than the block's end.
  if (size >= sizeof header && header.pFiles >= sizeof header && header.pFiles <= size) {
    size_t at = header.pFiles;
    std::u16string name;
    while (true) {
      char16_t c;
      if (header.fWide) {
        if (at + 2 > size) break;
        // Assembled byte by byte as little-endian, so an odd offset needs no alignment.
        c = static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
        at += 2;
      } else {
        if (at + 1 > size) break;
        c = bytes[at];  // ANSI names: only ASCII is carried faithfully
        at += 1;
      }
      if (c == 0) {
        // Two terminators in a row end the list. A name cut off by the block's end is never
        // pushed.
        if (name.empty()) break;
        names.push_back(std::move(name));
        name.clear();
      } else {
        name += c;
      }
    }
  }
  if (index == 0xFFFFFFFF) {
    result = static_cast<UINT>(names.size());
  } else if (index < names.size()) {
    const std::u16string& name = names[index];
    if (!buffer) {
      result = static_cast<UINT>(name.size());
    } else if (room > 0) {
      const size_t n = std::min<size_t>(name.size(), room - 1);
      std::memcpy(buffer, name.data(), n * sizeof(WCHAR));
      buffer[n] = 0;
      result = static_cast<UINT>(n);
    }
  }
  GlobalUnlock(block);
  return result;
}

// Frees the block itself, so the HDROP cannot be queried afterwards.
void WINAPI DragFinish(HDROP drop) { GlobalFree(reinterpret_cast<HGLOBAL>(drop)); }

}  // extern "C"
