// The shell link object behind CoCreateInstance, saved as a small text file:
// a header line, then "key=value" lines whose control characters and '%'
// are written as %XX.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "file_internal.h"
#include "shlobj.h"

extern "C" {
// {00000000-0000-0000-C000-000000000046}
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {0000010C-0000-0000-C000-000000000046}
const IID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {0000010B-0000-0000-C000-000000000046}
const IID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00021401-0000-0000-C000-000000000046}
const CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {000214F9-0000-0000-C000-000000000046}
const IID IID_IShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
}

namespace win32 {
namespace {

// Load requires this exact first line and refuses any other with ERROR_INVALID_DATA, leaving the
// object unchanged.
constexpr const char* kHeader = "[velbrin shell link 1]";

// Works on the UTF-8 bytes: a newline (0x0A) becomes "%0A" and '%' becomes "%25", so no value can
// break its line or be misread by decoded. Bytes of 0x80 and above pass as they are, so non-ASCII
// text stays UTF-8.
std::string encoded(const std::u16string& text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : utf16_to_utf8(text)) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '%') {
      out += '%';
      out += digits[byte >> 4];
      out += digits[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// Only a '%' followed by two hex digits, either case, is turned back into a byte; any other '%' is
// kept as written.
std::u16string decoded(const std::string& text) {
  auto hex = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return utf8_to_utf16(out);
}

// Truncates to size - 1 characters and always terminates: size 4 and "abcdef" give "abc". A null
// buffer or a size of zero or less answers E_INVALIDARG.
HRESULT copy_text(const std::u16string& text, LPWSTR out, int size) {
  if (!out || size <= 0) return E_INVALIDARG;
  size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), out);
  out[n] = 0;
  return S_OK;
}

HRESULT last_error_result() { return HRESULT_FROM_WIN32(GetLastError()); }

// Reference counted from 1 at creation. The text fields are held as UTF-16, _dirty marks changes
// not yet saved, and _file names the file of the last Load or of a Save asked to remember it.
class ShellLink final : public IShellLinkW, public IPersistFile {
 public:
  virtual ~ShellLink() = default;

  // IUnknown
  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    // IUnknown is answered through the IShellLinkW base, so every request for it gives the same
    // pointer.
    if (riid == IID_IUnknown || riid == IID_IShellLinkW) {
      *out = static_cast<IShellLinkW*>(this);
    } else if (riid == IID_IPersistFile || riid == IID_IPersist) {
      *out = static_cast<IPersistFile*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    // A successful query leaves the caller one reference to release.
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++_refs; }
  // The count is taken into a local first, because after delete the member is gone.
  ULONG Release() override {
    ULONG left = --_refs;
    if (left == 0) delete this;
    return left;
  }

  // IShellLinkW
  HRESULT GetPath(LPWSTR out, int size, WIN32_FIND_DATAW* data, DWORD) override {
    // No find data is kept, so the caller's structure is only cleared.
    if (data) std::memset(data, 0, sizeof *data);
    HRESULT result = copy_text(_target, out, size);
    // A link with no target still copies an empty string but answers S_FALSE.
    return result == S_OK && _target.empty() ? S_FALSE : result;
  }
  HRESULT GetIDList(PIDLIST_ABSOLUTE* list) override {
    if (list) *list = nullptr;
    return E_NOTIMPL;
  }
  HRESULT SetIDList(PCIDLIST_ABSOLUTE) override { return E_NOTIMPL; }
  HRESULT GetDescription(LPWSTR out, int size) override { return copy_text(_description, out, size); }
  HRESULT SetDescription(LPCWSTR text) override { return set(_description, text); }
  HRESULT GetWorkingDirectory(LPWSTR out, int size) override { return copy_text(_directory, out, size); }
  HRESULT SetWorkingDirectory(LPCWSTR text) override { return set(_directory, text); }
  HRESULT GetArguments(LPWSTR out, int size) override { return copy_text(_arguments, out, size); }
  HRESULT SetArguments(LPCWSTR text) override { return set(_arguments, text); }
  HRESULT GetHotkey(WORD* key) override {
    if (!key) return E_POINTER;
    *key = _hotkey;
    return S_OK;
  }
  HRESULT SetHotkey(WORD key) override {
    _hotkey = key;
    _dirty = true;
    return S_OK;
  }
  HRESULT GetShowCmd(int* show) override {
    if (!show) return E_POINTER;
    *show = _show;
    return S_OK;
  }
  HRESULT SetShowCmd(int show) override {
    _show = show;
    _dirty = true;
    return S_OK;
  }
  HRESULT GetIconLocation(LPWSTR out, int size, int* index) override {
    if (index) *index = _icon_index;
    return copy_text(_icon, out, size);
  }
  HRESULT SetIconLocation(LPCWSTR path, int index) override {
    _icon_index = index;
    return set(_icon, path);
  }
  // Accepted and ignored, as is Resolve: nothing is stored or checked.
  HRESULT SetRelativePath(LPCWSTR, DWORD) override { return S_OK; }
  HRESULT Resolve(HWND, DWORD) override { return S_OK; }
  HRESULT SetPath(LPCWSTR text) override {
    // Unlike the other setters, which empty their field on null, a null target is refused.
    if (!text) return E_INVALIDARG;
    return set(_target, text);
  }

  // IPersistFile
  HRESULT GetClassID(CLSID* id) override {
    if (!id) return E_POINTER;
    *id = CLSID_ShellLink;
    return S_OK;
  }
  HRESULT IsDirty() override { return _dirty ? S_OK : S_FALSE; }
  HRESULT Load(LPCOLESTR file, DWORD) override;
  HRESULT Save(LPCOLESTR file, BOOL remember) override;
  HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
  HRESULT GetCurFile(LPOLESTR* file) override {
    if (file) *file = nullptr;
    return E_NOTIMPL;
  }

 private:
  // A null text empties the field; every call marks the link dirty, even one that sets the same
  // value.
  HRESULT set(std::u16string& field, LPCWSTR text) {
    field = text ? std::u16string(wide_view(text)) : std::u16string();
    _dirty = true;
    return S_OK;
  }

  // Atomic so AddRef and Release may run on several threads.
  std::atomic<ULONG> _refs{1};
  std::u16string _target, _directory, _arguments, _description, _icon, _file;
  int _icon_index = 0;
  int _show = 1;
  WORD _hotkey = 0;
  bool _dirty = false;
};

// A null name saves to the remembered file; with none remembered, or an empty name, E_INVALIDARG
// is answered.
HRESULT ShellLink::Save(LPCOLESTR file, BOOL remember) {
  if (injected_failure("IPersistFile::Save")) return last_error_result();
  std::u16string name = file ? std::u16string(wide_view(file)) : _file;
  if (name.empty()) return E_INVALIDARG;
  std::ostringstream text;
  text << kHeader << "\ntarget=" << encoded(_target) << "\nworking_directory=" << encoded(_directory)
       << "\narguments=" << encoded(_arguments) << "\ndescription=" << encoded(_description)
       << "\nicon=" << encoded(_icon) << "\nicon_index=" << _icon_index << "\nshow=" << _show
       << "\nhotkey=" << _hotkey << "\n";
  const std::string content = text.str();
  const std::string host = host_path_of(name.c_str());
  int err = 0;
  struct stat old;
  // Below the programs menu the link becomes a menu entry built from target, arguments, directory
  // and description; the text above is not written there.
  if (is_in_programs_menu(host)) {
    err = save_menu_entry(host, MenuLink{utf16_to_utf8(_target), utf16_to_utf8(_arguments),
                                         utf16_to_utf8(_directory), utf16_to_utf8(_description)});
  } else if (stat(host.c_str(), &old) == 0 && (S_ISDIR(old.st_mode) || is_read_only_mode(old.st_mode))) {
    err = EACCES;
  } else {
    // Written beside the target and renamed over it: a reader never sees half
    // a link, and an existing link is replaced as a whole.
    err = write_whole(host, content, false);
  }
  // The errno value becomes the thread's last error, which is answered as an HRESULT.
  if (err != 0) {
    set_error_for(err, host);
    return last_error_result();
  }
  // Without remember, the name is not kept and the link stays dirty.
  if (remember) {
    _file = name;
    _dirty = false;
  }
  return S_OK;
}

HRESULT ShellLink::Load(LPCOLESTR file, DWORD) {
  if (!file) return E_INVALIDARG;
  const std::string host = host_path_of(file);
  std::ifstream in(host, std::ios::binary);
  if (!in) {
    // A stream may fail without setting errno; ENOENT is reported then.
    set_error_for(errno ? errno : ENOENT, host);
    return last_error_result();
  }
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
  // Fields are read into a fresh object, so a key missing from the file takes its default value
  // rather than keeping the current one, and the current fields change only once the whole file
  // has been read.
  ShellLink loaded;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    // Lines without '=' and unknown keys are skipped.
    if (eq == std::string::npos) continue;
    // Split at the first '=', so a value may itself hold '='.
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "target") loaded._target = decoded(value);
    else if (key == "working_directory") loaded._directory = decoded(value);
    else if (key == "arguments") loaded._arguments = decoded(value);
    else if (key == "description") loaded._description = decoded(value);
    else if (key == "icon") loaded._icon = decoded(value);
    else if (key == "icon_index") loaded._icon_index = std::atoi(value.c_str());
    else if (key == "show") loaded._show = std::atoi(value.c_str());
    else if (key == "hotkey") loaded._hotkey = static_cast<WORD>(std::atoi(value.c_str()));
  }
  _target = loaded._target;
  _directory = loaded._directory;
  _arguments = loaded._arguments;
  _description = loaded._description;
  _icon = loaded._icon;
  _icon_index = loaded._icon_index;
  _show = loaded._show;
  _hotkey = loaded._hotkey;
  _file = std::u16string(wide_view(file));
  _dirty = false;
  return S_OK;
}

}  // namespace
}  // namespace win32

// Creates only the shell link object, in process and without aggregation, and only on a thread
// where COM was initialised.
extern "C" HRESULT WINAPI CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID riid, LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (win32::injected_failure("CoCreateInstance")) return win32::last_error_result();
  if (!win32::com_initialised_on_this_thread()) return CO_E_NOTINITIALIZED;
  if (clsid != CLSID_ShellLink || !(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  if (outer) return CLASS_E_NOAGGREGATION;
  // The new object starts with one reference and a successful QueryInterface adds one; Release
  // drops the creation's reference, so on success the caller holds the only one and on failure the
  // object is deleted with *out null.
  auto* link = new win32::ShellLink;
  HRESULT result = link->QueryInterface(riid, out);
  link->Release();
  return result;
}
