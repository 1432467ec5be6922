// The tests' controls of the desktop that need no state of the stand-in's
// own: data objects as another program's drag source offers them, drops on
// the window under a point, the clipboard's text and the current cursor.
#include <ole2.h>
#include <shellapi.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "ole_drop.h"
#include "user_internal.h"
#include "win32/seams.h"
#include "win32/user_input.h"
#include "x11_clipboard.h"

namespace {

// A data object as another program's drag source offers it: either a list of
// files as CF_HDROP or plain text only.
class TestDataObject final : public IDataObject {
 public:
  // With files true the object offers the paths as CF_HDROP; with false it offers only
  // CF_UNICODETEXT and ignores the paths.
  TestDataObject(std::vector<std::u16string> paths, bool files) : _paths(std::move(paths)), _files(files) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    // Only IUnknown and IDataObject are answered; each success adds a reference, which the caller
    // must release.
    if (riid == IID_IUnknown || riid == IID_IDataObject) {
      *out = static_cast<IDataObject*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++_refs; }
  // The count starts at 1 and the destructor is private, so the object must come from new and ends
  // only here, when the last reference goes.
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --_refs;
    if (left == 0) delete this;
    return left;
  }

  // Checking through QueryGetData first means only the one offered format, on global memory,
  // reaches a builder. Each call makes a fresh block, and a null pUnkForRelease leaves freeing it
  // to the receiver.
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
    // tymed is a bit mask: a request that allows several media passes as long as TYMED_HGLOBAL is
    // among them.
    if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
    if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (format->lindex != -1) return DV_E_LINDEX;
    return S_OK;
  }
  // The output's ptd is cleared even though the call reports E_NOTIMPL.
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

  // Layout: the DROPFILES header, then each name followed by a zero, then one more zero ending the
  // list. For the paths "a" and "bc", chars is 1 + 2 + 3 = 6, giving a\0bc\0\0. GHND zero-fills
  // the block, so no terminator is written.
  HGLOBAL make_hdrop() const {
    size_t chars = 1;
    for (const auto& p : _paths) chars += p.size() + 1;
    const size_t size = sizeof(DROPFILES) + chars * sizeof(WCHAR);
    HGLOBAL block = GlobalAlloc(GHND, size);
    if (!block) return nullptr;
    auto* bytes = static_cast<BYTE*>(GlobalLock(block));
    DROPFILES header{};
    // pFiles is the offset of the first name from the start of the block, directly after the
    // header.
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

  // sizeof kText counts the terminating zero, so the copied text ends with one.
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
}  // namespace

namespace win32::seams {

IDataObject* make_file_drop(const std::vector<std::u16string>& paths) { return new TestDataObject(paths, true); }
IDataObject* make_data_without_files() { return new TestDataObject({}, false); }

// The pointer is moved first, so the window is found, and the target sees the drop, with the
// cursor already there. A default DropResult (reached false) comes back when no window or ancestor
// has a target.
DropResult drop(IDataObject* data, int x, int y, uint32_t key_state) {
  DropResult result;
  win32::move_pointer(x, y);
  auto [hwnd, target] = win32::ole::drop_target_for(win32::user::window_from_screen_point(POINT{x, y}));
  if (!target) return result;
  result.reached = true;
  // The extra reference keeps the target alive across its own calls, even if the window revokes it
  // meanwhile.
  target->AddRef();
  const POINTL point{x, y};
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  result.enter = target->DragEnter(data, key_state, point, &effect);
  result.enter_effect = effect;
  // Only S_OK together with some effect counts as acceptance. The effect is reset before DragOver
  // and again before Drop, because each call narrows it in place. DragOver's answer is not used.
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

// A null text only asks whether CF_UNICODETEXT is present.
bool clipboard_text(std::u16string* text) {
  std::u16string out;
  if (!win32::user::stored_clipboard_text(&out)) return false;
  if (text) *text = out;
  return true;
}

HICON__* current_cursor() { return GetCursor(); }

}  // namespace win32::seams
