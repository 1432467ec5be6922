// Built without RTTI (V8 has none): nothing here may use dynamic_cast or
// typeid; the Engine does the type tests.
#include "V8Wrapper.h"

#include <libplatform/libplatform.h>
#include <v8.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "Engine.h"
#include "InstallSequence.h"
#include "nuv/util/log_fmt.h"

namespace nuv::pinst {

// Shared by the static entry points below: it is made by create_state and freed by destroy_state.
// `set` and `terminate` may come from another thread than `run`, so every read or write of the
// three guarded fields is taken under the lock. The platform and allocator are made once, on the
// first run, and then serve every isolate that later runs make.
struct V8Wrapper::State {
  std::mutex mutex;  // guards engine, isolate and terminate_engine
  Engine* engine = nullptr;
  v8::Isolate* isolate = nullptr;      // the running isolate, null between runs
  Engine* terminate_engine = nullptr;  // whose run is to end
  std::once_flag init_once;
  std::unique_ptr<v8::Platform> platform;
  std::unique_ptr<v8::ArrayBuffer::Allocator> allocator;
};

namespace {

using v8::FunctionCallbackInfo;
using v8::Local;
using v8::Value;

// Every function template gets a v8::External holding the Engine pointer as its data
// (make_global), so a callback finds its Engine here without any global. The pointer is trusted as
// it stands; the Engine must outlive the context built from it.
Engine& engine_of(const FunctionCallbackInfo<Value>& info) {
  return *static_cast<Engine*>(info.Data().As<v8::External>()->Value());
}

// ToLocalChecked aborts the process if V8 cannot make the string, so callers pass only texts of
// ordinary size. The explicit length keeps embedded zero bytes.
Local<v8::String> make_string(v8::Isolate* isolate, const std::string& text) {
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal, static_cast<int>(text.size()))
      .ToLocalChecked();
}

// Utf8Value converts any value with ToString, so an Error object gives its usual text. An empty
// string comes back when that conversion throws.
std::string to_utf8(v8::Isolate* isolate, Local<Value> value) {
  v8::String::Utf8Value text(isolate, value);
  return *text ? std::string(*text, static_cast<size_t>(text.length())) : std::string();
}

// Reads the named properties of the one object a function takes. Every
// getter answers false when the property fails its test; `ok` then stays
// false for the whole call.
class Args {
 public:
  // Only a call with exactly one object argument starts ok. Anything else leaves _ok false and
  // _object empty, which every getter checks before touching the object.
  explicit Args(const FunctionCallbackInfo<Value>& info) : _isolate(info.GetIsolate()) {
    _context = _isolate->GetCurrentContext();
    if (info.Length() == 1 && info[0]->IsObject()) {
      _object = info[0].As<v8::Object>();
      _ok = true;
    }
  }
  // Used for a nested object. It starts ok because object() has already tested the value.
  Args(v8::Isolate* isolate, Local<v8::Object> object) : _isolate(isolate), _object(object), _ok(true) {
    _context = isolate->GetCurrentContext();
  }

  bool ok() const { return _ok; }

  // A missing property is not a failure here, since V8 returns undefined for it. Only a throwing
  // getter fails, so the type tests in the callers are what reject a missing property.
  Local<Value> get(const char* name) {
    Local<Value> value;
    if (!_ok || !_object->Get(_context, make_string(_isolate, name)).ToLocal(&value)) {
      _ok = false;
      return v8::Undefined(_isolate);
    }
    return value;
  }
  // Truncated to 32 bits, as the requests carry it.
  int32_t number(const char* name) {
    Local<Value> value = get(name);
    if (!_ok || !value->IsNumber()) return fail(0);
    // Goes through unsigned widths so that large values wrap rather than saturate. For example,
    // 4294967297 gives 1 and 3000000000 gives -1294967296. The fractional part is already dropped
    // by IntegerValue.
    int64_t wide = value->IntegerValue(_context).FromMaybe(0);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
  }
  std::string text(const char* name) {
    Local<Value> value = get(name);
    if (!_ok || !value->IsString()) return fail(std::string());
    return to_utf8(_isolate, value);
  }
  // Missing or undefined gives the default; anything else must be a string.
  std::string optional_text(const char* name, const std::string& fallback) {
    Local<Value> value = get(name);
    // Once the call has failed, the fallback is returned. _ok stays false, so the callback still
    // returns early.
    if (!_ok) return fallback;
    if (value->IsUndefined()) return fallback;
    if (!value->IsString()) return fail(fallback);
    return to_utf8(_isolate, value);
  }
  bool boolean(const char* name) {
    Local<Value> value = get(name);
    if (!_ok || !value->IsBoolean()) return fail(false);
    return value->BooleanValue(_isolate);
  }
  // On failure it returns a not-ok Args, so every getter on it fails without touching an object.
  // The caller must then join it back for the failure to count.
  Args object(const char* name) {
    Local<Value> value = get(name);
    if (!_ok || !value->IsObject()) {
      _ok = false;
      return Args(_isolate);
    }
    return Args(_isolate, value.As<v8::Object>());
  }
  // A nested object's failures fail the whole call.
  void join(const Args& nested) { _ok = _ok && nested._ok; }

  // The groups of properties several functions take, read in this order.
  struct Bounds {
    int x, y, width, height;
  };
  // Each number() call can fail, and a failure sticks in _ok. The caller checks ok() once after
  // reading every field.
  Bounds bounds() {
    const int x = number("x"), y = number("y"), width = number("width"), height = number("height");
    return Bounds{x, y, width, height};
  }
  // An object {path, x, y, width, height}: a sprung picture.
  struct Sprung {
    std::string path;
    Bounds r;
  };
  // Reads path and bounds from the nested object under `name`. join makes a missing or ill-typed
  // nested field fail the outer call too.
  Sprung sprung(const char* name) {
    Args nested = object(name);
    std::string path = nested.text("path");
    const Bounds r = nested.bounds();
    join(nested);
    return Sprung{std::move(path), r};
  }
  // An object {name, size} under "font".
  struct Font {
    std::string name;
    int size;
  };
  Font font() {
    Args nested = object("font");
    std::string name = nested.text("name");
    const int size = nested.number("size");
    join(nested);
    return Font{std::move(name), size};
  }
  // {user, manufacturer, product, path, name}: a registry value.
  struct RegKey {
    bool user;
    std::string manufacturer, product, path, name;
  };
  // Unlike sprung and font, these fields are read from this object itself, not from a nested one.
  RegKey reg_key() {
    const bool user = boolean("user");
    std::string manufacturer = text("manufacturer");
    std::string product = text("product");
    std::string path = text("path");
    std::string name = text("name");
    return RegKey{user, std::move(manufacturer), std::move(product), std::move(path), std::move(name)};
  }

 private:
  // A not-ok Args for a failed nested object. _ok keeps its default of false.
  explicit Args(v8::Isolate* isolate) : _isolate(isolate) { _context = isolate->GetCurrentContext(); }
  // Marks the whole call failed and hands back a placeholder value. The placeholder is never used,
  // because callers test ok() before acting.
  template <class T>
  T fail(T value) {
    _ok = false;
    return value;
  }

  v8::Isolate* _isolate;
  Local<v8::Context> _context;
  Local<v8::Object> _object;
  bool _ok = false;
};

void return_int(const FunctionCallbackInfo<Value>& info, int value) {
  info.GetReturnValue().Set(v8::Integer::New(info.GetIsolate(), value));
}

// Check() aborts if the set throws. It is used only on fresh plain objects built here.
void set_property(v8::Isolate* isolate, Local<v8::Object> object, const char* name, Local<Value> value) {
  object->Set(isolate->GetCurrentContext(), make_string(isolate, name), value).Check();
}

// The numeric elements of an array, in order.
std::vector<int> numeric_elements(v8::Isolate* isolate, Local<v8::Array> array) {
  // Elements that are not numbers, or whose read throws, are skipped rather than failing the call.
  // Numbers wrap to 32 bits as in Args::number.
  std::vector<int> ids;
  Local<v8::Context> context = isolate->GetCurrentContext();
  for (uint32_t i = 0; i < array->Length(); ++i) {
    Local<Value> element;
    if (!array->Get(context, i).ToLocal(&element) || !element->IsNumber()) continue;
    int64_t wide = element->IntegerValue(context).FromMaybe(0);
    ids.push_back(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide))));
  }
  return ids;
}

// nuv

void cb_execute_js(const FunctionCallbackInfo<Value>& info) {
  // A wrong argument count returns nothing, which a script sees as undefined.
  if (info.Length() != 1) return;
  if (!info[0]->IsString()) {
    info.GetReturnValue().SetNull();
    return;
  }
  const std::string url = to_utf8(info.GetIsolate(), info[0]);
  // The script gets null when the Engine reports 0, and otherwise a message string naming the URL.
  if (engine_of(info).api_execute_js(url) == 0) {
    info.GetReturnValue().SetNull();
  } else {
    info.GetReturnValue().Set(make_string(info.GetIsolate(), "failed executing " + url));
  }
}

// nuv.gui

void cb_create_window(const FunctionCallbackInfo<Value>& info) {
  // A callback that returns before setting a value gives the script undefined. Every create_*
  // answers a malformed request this way rather than by throwing.
  Args a(info);
  const int width = a.number("width");
  const int height = a.number("height");
  // title may be left out and then defaults to the empty string.
  const std::string title = a.optional_text("title", "");
  if (!a.ok()) return;
  return_int(info, engine_of(info).api_gui_create_window(title, width, height));
}

// {path, x, y}: a widget made of one picture, placed at a point.
template <int (Engine::*Method)(const std::string&, int, int)>
void cb_create_at(const FunctionCallbackInfo<Value>& info) {
  // Instantiated for create_image, create_button and create_flip_flop, which all take {path, x, y}
  // and return the Engine's integer answer.
  Args a(info);
  const std::string path = a.text("path");
  const int x = a.number("x");
  const int y = a.number("y");
  if (!a.ok()) return;
  return_int(info, (engine_of(info).*Method)(path, x, y));
}

void cb_create_click_zone(const FunctionCallbackInfo<Value>& info) {
  Args a(info);
  const Args::Bounds b = a.bounds();
  if (!a.ok()) return;
  return_int(info, engine_of(info).api_gui_create_click_zone(b.x, b.y, b.width, b.height));
}

// Besides the path and bounds, this reads the name `scroll` and five scroll bar numbers, all
// required. Any of them missing or ill-typed fails the call.
void cb_create_scroll_image(const FunctionCallbackInfo<Value>& info) {
  Args a(info);
  const std::string path = a.text("path");
  const std::string scroll = a.text("scroll");
  const Args::Bounds b = a.bounds();
  const int sb_width = a.number("sb_width");
  const int sb_sprung_x = a.number("sb_sprung_x");
  const int sb_sprung_y = a.number("sb_sprung_y");
  const int sb_sprung_w = a.number("sb_sprung_w");
  const int sb_sprung_h = a.number("sb_sprung_h");
  if (!a.ok()) return;
  return_int(info, engine_of(info).api_gui_create_scroll_image(path, scroll, b.x, b.y, b.width, b.height, sb_width,
                                                               sb_sprung_x, sb_sprung_y, sb_sprung_w, sb_sprung_h));
}

// The outer bounds, the sprung picture and the font are read in that order. The Engine receives
// the sprung rectangle before the outer bounds.
void cb_create_text_input(const FunctionCallbackInfo<Value>& info) {
  Args a(info);
  const Args::Bounds b = a.bounds();
  const Args::Sprung sprung = a.sprung("sprung");
  const Args::Font font = a.font();
  if (!a.ok()) return;
  return_int(info, engine_of(info).api_gui_create_text_input(sprung.path, sprung.r.x, sprung.r.y, sprung.r.width,
                                                              sprung.r.height, b.x, b.y, b.width, b.height,
                                                              font.name, font.size));
}

void cb_create_text_label(const FunctionCallbackInfo<Value>& info) {
  Args a(info);
  const Args::Bounds b = a.bounds();
  const std::string text = a.text("text");
  const Args::Font font = a.font();
  if (!a.ok()) return;
  return_int(info, engine_of(info).api_gui_create_text_label(b.x, b.y, b.width, b.height, text, font.name,
                                                              font.size));
}

void cb_create_progress(const FunctionCallbackInfo<Value>& info) {
  Args a(info);
  const Args::Bounds b = a.bounds();
  const Args::Sprung sprung = a.sprung("sprung");
  if (!a.ok()) return;
  return_int(info, engine_of(info).api_gui_create_progress(sprung.path, sprung.r.x, sprung.r.y, sprung.r.width,
                                                           sprung.r.height, b.x, b.y, b.width, b.height));
}

// Links the ids into a ring, so the last wraps to the first. For example, [3, 7, 9] sets 3→7, 7→9
// and 9→3. A single id points to itself, and an empty array does nothing.
void cb_set_focus_chain(const FunctionCallbackInfo<Value>& info) {
  if (info.Length() < 1 || !info[0]->IsArray()) return;
  const std::vector<int> ids = numeric_elements(info.GetIsolate(), info[0].As<v8::Array>());
  for (size_t i = 0; i < ids.size(); ++i) engine_of(info).api_gui_set_next_focus(ids[i], ids[(i + 1) % ids.size()]);
}

// {ref, <name>}: a widget and a text for it.
void set_with_text(const FunctionCallbackInfo<Value>& info, const char* name,
                   void (Engine::*method)(int, const std::string&)) {
  // Shared by set_image and set_text: it reads `ref` and one text field named by `name`, and calls
  // the Engine only when both are valid.
  Args a(info);
  const int ref = a.number("ref");
  const std::string text = a.text(name);
  if (a.ok()) (engine_of(info).*method)(ref, text);
}

void cb_set_image(const FunctionCallbackInfo<Value>& info) { set_with_text(info, "path", &Engine::api_gui_set_image); }

void cb_set_flip_flop(const FunctionCallbackInfo<Value>& info) {
  Args a(info);
  const int ref = a.number("ref");
  // Reads `on_flag`, which must be a real boolean. A number or a string fails the call.
  const bool on = a.boolean("on_flag");
  if (a.ok()) engine_of(info).api_gui_set_flip_flop(ref, on);
}

void cb_set_text(const FunctionCallbackInfo<Value>& info) { set_with_text(info, "text", &Engine::api_gui_set_text); }

// Returns the widget's text as a string, or undefined when `ref` is not a number.
void cb_get_text(const FunctionCallbackInfo<Value>& info) {
  Args a(info);
  const int ref = a.number("ref");
  if (!a.ok()) return;
  info.GetReturnValue().Set(make_string(info.GetIsolate(), engine_of(info).api_gui_get_text(ref)));
}

void cb_stop_glowing(const FunctionCallbackInfo<Value>& info) {
  Args a(info);
  const int ref = a.number("ref");
  if (a.ok()) engine_of(info).api_gui_progress_stop_glowing(ref);
}

// Both synchronize and wait_signal ignore any arguments they are given.
void cb_synchronize(const FunctionCallbackInfo<Value>& info) { engine_of(info).api_gui_synchronize(); }

void cb_wait_signal(const FunctionCallbackInfo<Value>& info) {
  return_int(info, engine_of(info).api_gui_wait_signal());
}

// A single number is wrapped in a one-element array, so it wraps to 32 bits exactly as an array
// element would. Any other argument type is ignored.
void cb_release(const FunctionCallbackInfo<Value>& info) {
  if (info.Length() < 1) return;
  Engine& engine = engine_of(info);
  if (info[0]->IsNumber()) {
    Local<v8::Array> one = v8::Array::New(info.GetIsolate(), 1);
    one->Set(info.GetIsolate()->GetCurrentContext(), 0, info[0]).Check();
    for (int id : numeric_elements(info.GetIsolate(), one)) engine.api_gui_release(id);
  } else if (info[0]->IsArray()) {
    for (int id : numeric_elements(info.GetIsolate(), info[0].As<v8::Array>())) engine.api_gui_release(id);
  }
}

// nuv.console

template <void (Engine::*Method)(const std::string&)>
void cb_console(const FunctionCallbackInfo<Value>& info) {
  // Instantiated for log, error and warning. Anything but a single string is dropped without a
  // word.
  if (info.Length() != 1 || !info[0]->IsString()) return;
  (engine_of(info).*Method)(to_utf8(info.GetIsolate(), info[0]));
}

// nuv.sys

void cb_sleep(const FunctionCallbackInfo<Value>& info) {
  if (info.Length() != 1 || !info[0]->IsNumber()) return;
  // The number is passed on as a double.
  engine_of(info).api_sys_sleep(info[0]->NumberValue(info.GetIsolate()->GetCurrentContext()).FromMaybe(0.0));
}

void cb_get_platform(const FunctionCallbackInfo<Value>& info) {
  // Answers only a call with no arguments; with any argument the script gets undefined.
  if (info.Length() != 0) return;
  info.GetReturnValue().Set(make_string(info.GetIsolate(), "windows"));
}

void cb_dialog_ok(const FunctionCallbackInfo<Value>& info) {
  Args a(info);
  const std::string title = a.text("title");
  const std::string message = a.text("message");
  const std::string ok = a.text("ok");
  if (a.ok()) engine_of(info).api_sys_dialog_ok(title, message, ok);
}

// Used when the request itself is malformed. The script then gets {error: -1} with no other
// fields.
void return_error_only(const FunctionCallbackInfo<Value>& info, int error) {
  v8::Isolate* isolate = info.GetIsolate();
  Local<v8::Object> result = v8::Object::New(isolate);
  set_property(isolate, result, "error", v8::Integer::New(isolate, error));
  info.GetReturnValue().Set(result);
}

// Returns {error} and adds `path` only when error is 0. The path variable handed to the Engine is
// the one reported back.
void cb_directory_selector(const FunctionCallbackInfo<Value>& info) {
  Args a(info);
  const std::string title = a.text("title");
  std::string path = a.text("path");
  if (!a.ok()) return return_error_only(info, -1);
  const int error = engine_of(info).api_sys_directory_selector(title, path);
  v8::Isolate* isolate = info.GetIsolate();
  Local<v8::Object> result = v8::Object::New(isolate);
  set_property(isolate, result, "error", v8::Integer::New(isolate, error));
  if (error == 0) set_property(isolate, result, "path", make_string(isolate, path));
  info.GetReturnValue().Set(result);
}

void cb_check_dir_path(const FunctionCallbackInfo<Value>& info) {
  Args a(info);
  const std::string path = a.text("path");
  if (!a.ok()) return;
  // The Engine's answer is returned as it is.
  info.GetReturnValue().Set(engine_of(info).api_sys_check_dir_path(path));
}

// nuv.sys.win

void cb_read_reg_key(const FunctionCallbackInfo<Value>& info) {
  // value may be left out and then defaults to empty. The result echoes the key fields back beside
  // value and error, so a script can tell which key an answer belongs to.
  Args a(info);
  const Args::RegKey k = a.reg_key();
  std::string value = a.optional_text("value", "");
  if (!a.ok()) return return_error_only(info, -1);
  const int error =
      engine_of(info).api_sys_win_read_reg_key(k.user, k.manufacturer, k.product, k.path, k.name, value);
  v8::Isolate* isolate = info.GetIsolate();
  Local<v8::Object> result = v8::Object::New(isolate);
  set_property(isolate, result, "value", make_string(isolate, value));
  set_property(isolate, result, "error", v8::Integer::New(isolate, error));
  set_property(isolate, result, "user", v8::Boolean::New(isolate, k.user));
  set_property(isolate, result, "manufacturer", make_string(isolate, k.manufacturer));
  set_property(isolate, result, "product", make_string(isolate, k.product));
  set_property(isolate, result, "path", make_string(isolate, k.path));
  set_property(isolate, result, "name", make_string(isolate, k.name));
  info.GetReturnValue().Set(result);
}

// Returns a boolean that is true only when the Engine reports 0, and undefined for a malformed
// request.
void cb_write_reg_key(const FunctionCallbackInfo<Value>& info) {
  Args a(info);
  const Args::RegKey k = a.reg_key();
  const std::string value = a.text("value");
  if (!a.ok()) return;
  info.GetReturnValue().Set(
      engine_of(info).api_sys_win_write_reg_key(k.user, k.manufacturer, k.product, k.path, k.name, value) == 0);
}

// work_dir and arguments are optional and default to empty. path and target are required.
void cb_create_shortcut(const FunctionCallbackInfo<Value>& info) {
  Args a(info);
  const std::string path = a.text("path");
  const std::string target = a.text("target");
  const std::string work_dir = a.optional_text("work_dir", "");
  const std::string arguments = a.optional_text("arguments", "");
  if (!a.ok()) return;
  return_int(info, engine_of(info).api_sys_win_create_shortcut(path, target, work_dir, arguments));
}

void cb_is_system_64_bit(const FunctionCallbackInfo<Value>& info) {
  info.GetReturnValue().Set(engine_of(info).api_sys_win_is_system_64_bit());
}

void cb_get_64_bit_program_files_path(const FunctionCallbackInfo<Value>& info) {
  info.GetReturnValue().Set(make_string(info.GetIsolate(), engine_of(info).api_sys_win_get_64_bit_program_files_path()));
}

void cb_get_32_bit_program_files_path(const FunctionCallbackInfo<Value>& info) {
  info.GetReturnValue().Set(make_string(info.GetIsolate(), engine_of(info).api_sys_win_get_32_bit_program_files_path()));
}

// nuv.inst

void cb_describe(const FunctionCallbackInfo<Value>& info) {
  // All six fields are required. Nothing is returned either way.
  Args a(info);
  const std::string pack = a.text("pack");
  const std::string path = a.text("path");
  const std::string rsrc = a.text("rsrc");
  const std::string rc_id = a.text("rc_id");
  const std::string rights = a.text("rights");
  const int weight = a.number("weight");
  if (a.ok()) engine_of(info).use_install_sequence().describe(pack, path, rsrc, rc_id, rights, weight);
}

void cb_substitute(const FunctionCallbackInfo<Value>& info) {
  Args a(info);
  const std::string pattern = a.text("pattern");
  const std::string replacement = a.text("replacement");
  if (a.ok()) engine_of(info).use_install_sequence().substitute(pattern, replacement);
}

void cb_trash(const FunctionCallbackInfo<Value>& info) {
  Args a(info);
  const std::string pack = a.text("pack");
  const std::string path = a.text("path");
  if (a.ok()) engine_of(info).use_install_sequence().trash(pack, path);
}

void cb_install(const FunctionCallbackInfo<Value>& info) {
  // Strings are collected in order, and elements of any other type are skipped silently. Both
  // `install` and `wait_completion` are bound to this callback.
  if (info.Length() != 1 || !info[0]->IsArray()) return;
  v8::Isolate* isolate = info.GetIsolate();
  Local<v8::Context> context = isolate->GetCurrentContext();
  Local<v8::Array> array = info[0].As<v8::Array>();
  std::vector<std::string> packs;
  for (uint32_t i = 0; i < array->Length(); ++i) {
    Local<Value> element;
    if (array->Get(context, i).ToLocal(&element) && element->IsString()) packs.push_back(to_utf8(isolate, element));
  }
  // null means success; otherwise the script gets the message string.
  if (engine_of(info).use_install_sequence().install(packs)) {
    info.GetReturnValue().SetNull();
  } else {
    info.GetReturnValue().Set(make_string(isolate, "Installation failed"));
  }
}

// One name-to-callback pair placed on a generated object template.
struct Entry {
  const char* name;
  v8::FunctionCallback callback;
};

// Every function shares the same `data`, so each callback reaches the one Engine through
// engine_of.
Local<v8::ObjectTemplate> make_object(v8::Isolate* isolate, Local<Value> data, std::initializer_list<Entry> entries) {
  Local<v8::ObjectTemplate> object = v8::ObjectTemplate::New(isolate);
  for (const Entry& entry : entries) {
    object->Set(make_string(isolate, entry.name), v8::FunctionTemplate::New(isolate, entry.callback, data));
  }
  return object;
}

// The global template with the whole `nuv` tree.
Local<v8::ObjectTemplate> make_global(v8::Isolate* isolate, Engine* engine) {
  // The External only holds the pointer, and ownership stays with the caller.
  Local<Value> data = v8::External::New(isolate, engine);
  Local<v8::ObjectTemplate> global = v8::ObjectTemplate::New(isolate);
  Local<v8::ObjectTemplate> nuv = v8::ObjectTemplate::New(isolate);
  Local<v8::ObjectTemplate> gui =
      make_object(isolate, data,
                  {{"create_window", cb_create_window},
                   {"create_image", cb_create_at<&Engine::api_gui_create_image>},
                   {"create_click_zone", cb_create_click_zone},
                   {"create_scroll_image", cb_create_scroll_image},
                   {"create_button", cb_create_at<&Engine::api_gui_create_button>},
                   {"create_flip_flop", cb_create_at<&Engine::api_gui_create_flip_flop>},
                   {"create_text_input", cb_create_text_input},
                   {"create_text_label", cb_create_text_label},
                   {"create_progress", cb_create_progress},
                   {"set_focus_chain", cb_set_focus_chain},
                   {"set_image", cb_set_image},
                   {"set_flip_flop", cb_set_flip_flop},
                   {"set_text", cb_set_text},
                   {"get_text", cb_get_text},
                   {"stop_glowing", cb_stop_glowing},
                   {"synchronize", cb_synchronize},
                   {"wait_signal", cb_wait_signal},
                   {"release", cb_release}});
  Local<v8::ObjectTemplate> console = make_object(isolate, data,
                                                  {{"log", cb_console<&Engine::api_console_log>},
                                                   {"error", cb_console<&Engine::api_console_error>},
                                                   {"warning", cb_console<&Engine::api_console_warning>}});
  // nuv.sys gets its nested `win` object attached below.
  Local<v8::ObjectTemplate> sys = make_object(isolate, data,
                                              {{"sleep", cb_sleep},
                                               {"get_platform", cb_get_platform},
                                               {"dialog_ok", cb_dialog_ok},
                                               {"directory_selector", cb_directory_selector},
                                               {"check_dir_path", cb_check_dir_path}});
  Local<v8::ObjectTemplate> win =
      make_object(isolate, data,
                  {{"read_reg_key", cb_read_reg_key},
                   {"write_reg_key", cb_write_reg_key},
                   {"create_shortcut", cb_create_shortcut},
                   {"is_system_64_bit", cb_is_system_64_bit},
                   {"get_64_bit_program_files_path", cb_get_64_bit_program_files_path},
                   {"get_32_bit_program_files_path", cb_get_32_bit_program_files_path}});
  Local<v8::ObjectTemplate> inst = make_object(isolate, data,
                                               {{"describe", cb_describe},
                                                {"substitute", cb_substitute},
                                                {"trash", cb_trash},
                                                {"install", cb_install},
                                                {"wait_completion", cb_install}});
  // nuv.variables starts as an empty object for scripts to fill.
  Local<v8::ObjectTemplate> variables = v8::ObjectTemplate::New(isolate);
  sys->Set(make_string(isolate, "win"), win);
  nuv->Set(make_string(isolate, "gui"), gui);
  nuv->Set(make_string(isolate, "console"), console);
  nuv->Set(make_string(isolate, "sys"), sys);
  nuv->Set(make_string(isolate, "inst"), inst);
  nuv->Set(make_string(isolate, "variables"), variables);
  nuv->Set(make_string(isolate, "execute_js"), v8::FunctionTemplate::New(isolate, cb_execute_js, data));
  global->Set(make_string(isolate, "nuv"), nuv);
  return global;
}

// Compiles and runs the text in the current context; on failure the
// exception's text goes to `error` (empty for a termination).
bool compile_and_run(v8::Isolate* isolate, const std::string& script, v8::TryCatch& try_catch, std::string& error) {
  // Compilation and running share one TryCatch, so a syntax error and a thrown exception take the
  // same failure path. `error` is only written, never cleared, so callers pass it in empty.
  Local<v8::Context> context = isolate->GetCurrentContext();
  Local<v8::Script> compiled;
  Local<Value> result;
  if (v8::Script::Compile(context, make_string(isolate, script)).ToLocal(&compiled) &&
      compiled->Run(context).ToLocal(&result)) {
    return true;
  }
  if (!try_catch.HasTerminated() && !try_catch.Exception().IsEmpty()) error = to_utf8(isolate, try_catch.Exception());
  return false;
}

}  // namespace

// V8 itself is not started here; that waits for the first run.
V8Wrapper::State* V8Wrapper::create_state() { return new State; }

// V8 is disposed only when a run made the platform. A State that never ran tears nothing down.
void V8Wrapper::destroy_state(State* state) {
  if (state->platform) {
    v8::V8::Dispose();
    v8::V8::DisposePlatform();
  }
  delete state;
}

// Choosing an engine clears any pending termination mark, so a run after this call proceeds even
// if the previous engine was told to stop.
void V8Wrapper::set(Engine* engine) {
  std::lock_guard<std::mutex> lock(_state->mutex);
  _state->engine = engine;
  _state->terminate_engine = nullptr;
}

Engine* V8Wrapper::get_engine() const {
  std::lock_guard<std::mutex> lock(_state->mutex);
  return _state->engine;
}

// The mark persists until the next set(), which covers a run that has not yet published its
// isolate: that run sees the mark and skips the script. An isolate running for a different engine
// is left alone.
void V8Wrapper::terminate(Engine* engine) {
  std::lock_guard<std::mutex> lock(_state->mutex);
  _state->terminate_engine = engine;
  if (_state->isolate && _state->engine == engine) _state->isolate->TerminateExecution();
}

int V8Wrapper::run(const std::string& script) {
  State& state = *_state;
  // Platform and V8 are initialized at most once per State, even when runs come from several
  // threads.
  std::call_once(state.init_once, [&state] {
    state.platform = v8::platform::NewDefaultPlatform();
    v8::V8::InitializePlatform(state.platform.get());
    v8::V8::Initialize();
    state.allocator.reset(v8::ArrayBuffer::Allocator::NewDefaultAllocator());
  });

  v8::Isolate::CreateParams params;
  params.array_buffer_allocator = state.allocator.get();
  // A fresh isolate is made for each script, so no globals carry over from one run to the next.
  v8::Isolate* isolate = v8::Isolate::New(params);
  Engine* engine = nullptr;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    engine = state.engine;
    // The isolate is published only when an engine is set and not already marked for termination.
    // terminate() can reach it only after this point.
    if (engine && state.terminate_engine != engine) state.isolate = isolate;
  }
  int result = -1;
  // A run without an engine, or one that terminate() pre-empted, skips the script and returns -1.
  if (engine && state.isolate == isolate) {
    v8::Isolate::Scope isolate_scope(isolate);
    v8::HandleScope handle_scope(isolate);
    // The nuv tree is built anew for this context, bound to the engine read under the lock.
    Local<v8::Context> context = v8::Context::New(isolate, nullptr, make_global(isolate, engine));
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate);
    std::string error;
    bool ended_by_engine = false;
    const bool ran = compile_and_run(isolate, script, try_catch, error);
    if (!ran) {
      // An end that reached a nested script (nuv.execute_js) comes back to
      // this one as a plain exception: still the Engine's end, no error.
      std::lock_guard<std::mutex> lock(state.mutex);
      // A termination counts as the Engine's end whether V8 reports it or the mark was set during
      // the run.
      ended_by_engine = try_catch.HasTerminated() || state.terminate_engine == engine;
    }
    if (ran) {
      // Only a completed script yields 0; both an ended run and a script error yield -1.
      result = 0;
    } else if (ended_by_engine) {
      util::log_fmt(3, NUV_LOG_SRC, __LINE__, "run(): script ended by the Engine.");
    } else {
      util::log_fmt(2, NUV_LOG_SRC, __LINE__, "%1%", error.c_str());
      // The script error also goes to stderr, on its own line, flushed at once.
      std::fprintf(stderr, "%s\n", error.c_str());
      std::fflush(stderr);
    }
  }
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    // The isolate is unpublished under the lock before Dispose, so a concurrent terminate() cannot
    // call TerminateExecution on a disposed isolate. The check keeps this run from clearing a
    // later run's entry.
    if (state.isolate == isolate) state.isolate = nullptr;
  }
  isolate->Dispose();
  return result;
}

int V8Wrapper::execute(const std::string& script) {
  // Runs a nested script inside the isolate and context already current on this thread. With none
  // current it returns -1 without running anything.
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  if (!isolate || !isolate->InContext()) return -1;
  v8::HandleScope handle_scope(isolate);
  v8::TryCatch try_catch(isolate);
  std::string error;
  if (compile_and_run(isolate, script, try_catch, error)) return 0;
  // Rethrowing the termination lets it unwind to the outer run. An ordinary error is only logged
  // and swallowed, so the calling script continues, with -1 as the only sign of failure.
  if (try_catch.HasTerminated()) {
    try_catch.ReThrow();
  } else {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "%1%", error.c_str());
  }
  return -1;
}

}  // namespace nuv::pinst
