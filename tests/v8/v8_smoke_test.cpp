// The script engine the installer embeds links and runs a script.
#include <gtest/gtest.h>
#include <libplatform/libplatform.h>
#include <v8.h>

#include <memory>
#include <string>

TEST(ScriptEngine, RunsAScriptAndReturnsItsValue) {
  std::unique_ptr<v8::Platform> platform = v8::platform::NewDefaultPlatform();
  // The platform is installed before Initialize, and the unique_ptr keeps it alive until after
  // DisposePlatform at the end.
  v8::V8::InitializePlatform(platform.get());
  v8::V8::Initialize();
  v8::Isolate::CreateParams params;
  std::unique_ptr<v8::ArrayBuffer::Allocator> allocator(v8::ArrayBuffer::Allocator::NewDefaultAllocator());
  params.array_buffer_allocator = allocator.get();
  // An isolate needs an ArrayBuffer allocator, and this one stays alive until after the isolate is
  // disposed.
  v8::Isolate* isolate = v8::Isolate::New(params);
  std::string result;
  {
    v8::Isolate::Scope isolate_scope(isolate);
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = v8::Context::New(isolate);
    v8::Context::Scope context_scope(context);
    v8::Local<v8::String> source =
        v8::String::NewFromUtf8Literal(isolate, "var o = {a: 40}; 'answer ' + (o.a + 2)");
    v8::Local<v8::Script> script = v8::Script::Compile(context, source).ToLocalChecked();
    v8::Local<v8::Value> value = script->Run(context).ToLocalChecked();
    v8::String::Utf8Value text(isolate, value);
    // The text is copied out while the handle scope still lives. A script's value is its last
    // expression, here 'answer ' + 42.
    result = *text;
  }
  // The scopes have closed at the end of the block before the isolate is disposed, and V8 is
  // disposed before its platform.
  isolate->Dispose();
  v8::V8::Dispose();
  v8::V8::DisposePlatform();
  EXPECT_EQ(result, "answer 42");
}
