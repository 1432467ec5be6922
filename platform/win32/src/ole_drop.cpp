// OLE drag and drop: the drop targets windows register, storage media,
// dropped-file lists, and the tests' data objects and drops.
#include <ole2.h>
#include <shellapi.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "stand_in.h"
#include "user_internal.h"
#include "win32/user_input.h"
#include "win32_testing_desktop.h"

extern "C" {
const IID IID_IDataObject = {0x0000010e, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDropTarget = {0x00000122, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
}

namespace {

struct Targets {
  std::mutex mutex;
  std::map<HWND, IDropTarget*> targets;
};

Targets& targets() {
  static Targets* t = new Targets;  // lives until exit
  return *t;
}

// A data object as another program's drag source offers it: either a list of
// files as CF_HDROP or plain text only.
class TestDataObject final : public IDataObject {
 public:
  TestDataObject(std::vector<std::u16string> paths, bool files) : _paths(std::move(paths)), _files(files) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDataObject) {
      *out = static_cast<IDataObject*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++_refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --_refs;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (!format || !medium) return E_INVALIDARG;
    HRESULT check = QueryGetData(format);
    if (check != S_OK) return check;
    HGLOBAL block = format->cfFormat == CF_HDROP ? make_hdrop() : make_text();
    if (!block) return E_OUTOFMEMORY;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    if (!format) return E_INVALIDARG;
    const CLIPFORMAT offered = _files ? CF_HDROP : CF_UNICODETEXT;
    if (format->cfFormat != offered) return DV_E_FORMATETC;
    if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
    if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (format->lindex != -1) return DV_E_LINDEX;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) override {
    if (out) *out = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
  }

 private:
  ~TestDataObject() = default;

  HGLOBAL make_hdrop() const {
    size_t chars = 1;
    for (const auto& p : _paths) chars += p.size() + 1;
    const size_t size = sizeof(DROPFILES) + chars * sizeof(WCHAR);
    HGLOBAL block = GlobalAlloc(GHND, size);
    if (!block) return nullptr;
    auto* bytes = static_cast<BYTE*>(GlobalLock(block));
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    std::memcpy(bytes, &header, sizeof header);
    auto* names = reinterpret_cast<WCHAR*>(bytes + sizeof(DROPFILES));
    for (const auto& p : _paths) {
      std::memcpy(names, p.data(), p.size() * sizeof(WCHAR));
      names += p.size() + 1;  // the zero is already there
    }
    GlobalUnlock(block);
    return block;
  }

  HGLOBAL make_text() const {
    static const char16_t kText[] = u"not a file";
    HGLOBAL block = GlobalAlloc(GHND, sizeof kText);
    if (!block) return nullptr;
    std::memcpy(GlobalLock(block), kText, sizeof kText);
    GlobalUnlock(block);
    return block;
  }

  std::atomic<ULONG> _refs{1};
  std::vector<std::u16string> _paths;
  bool _files;
};

// The registered target of the window or of its nearest ancestor.
std::pair<HWND, IDropTarget*> target_for(HWND hwnd) {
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

}  // namespace

extern "C" {

HRESULT WINAPI RegisterDragDrop(HWND hwnd, LPDROPTARGET target) {
  if (win32::injected_failure("RegisterDragDrop")) return E_FAIL;
  if (!target) return E_INVALIDARG;
  if (!IsWindow(hwnd)) return DRAGDROP_E_INVALIDHWND;
  if (!win32::ole_initialised_on_this_thread()) return E_OUTOFMEMORY;
  {
    auto& t = targets();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.targets.count(hwnd)) return DRAGDROP_E_ALREADYREGISTERED;
    t.targets.emplace(hwnd, target);
  }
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
  target->Release();
  return S_OK;
}

void WINAPI ReleaseStgMedium(LPSTGMEDIUM medium) {
  if (!medium) return;
  if (medium->pUnkForRelease) {
    medium->pUnkForRelease->Release();
  } else if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal) {
    GlobalFree(medium->hGlobal);
  }
  std::memset(medium, 0, sizeof *medium);
}

UINT WINAPI DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT room) {
  if (win32::injected_failure("DragQueryFileW")) return 0;
  HGLOBAL block = reinterpret_cast<HGLOBAL>(drop);
  const SIZE_T size = GlobalSize(block);
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
  if (!bytes) return 0;
  UINT result = 0;
  DROPFILES header{};
  if (size >= sizeof header) std::memcpy(&header, bytes, sizeof header);
  // Walks the names without reading past the block, whatever it holds.
  std::vector<std::u16string> names;
  if (size >= sizeof header && header.pFiles >= sizeof header && header.pFiles <= size) {
    size_t at = header.pFiles;
    std::u16string name;
    while (true) {
      char16_t c;
      if (header.fWide) {
        if (at + 2 > size) break;
        c = static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
        at += 2;
      } else {
        if (at + 1 > size) break;
        c = bytes[at];  // ANSI names: only ASCII is carried faithfully
        at += 1;
      }
      if (c == 0) {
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

void WINAPI DragFinish(HDROP drop) { GlobalFree(reinterpret_cast<HGLOBAL>(drop)); }

}  // extern "C"

namespace win32test {

IDataObject* make_file_drop(const std::vector<std::u16string>& paths) { return new TestDataObject(paths, true); }
IDataObject* make_data_without_files() { return new TestDataObject({}, false); }

DropResult drop(IDataObject* data, int x, int y, uint32_t key_state) {
  DropResult result;
  win32::move_pointer(x, y);
  auto [hwnd, target] = target_for(win32::user::window_from_screen_point(POINT{x, y}));
  if (!target) return result;
  result.reached = true;
  target->AddRef();
  const POINTL point{x, y};
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  result.enter = target->DragEnter(data, key_state, point, &effect);
  result.enter_effect = effect;
  if (result.enter == S_OK && effect != DROPEFFECT_NONE) {
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    target->DragOver(key_state, point, &effect);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    result.drop = target->Drop(data, key_state, point, &effect);
    result.drop_effect = effect;
    result.dropped = true;
  } else {
    target->DragLeave();
  }
  target->Release();
  return result;
}

}  // namespace win32test
