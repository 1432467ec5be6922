// The script interface: builds the global object `nuv` (nuv.gui, nuv.console,
// nuv.sys, nuv.sys.win, nuv.inst, nuv.variables), whose functions check their
// arguments and call the Engine, and runs the entry script and every script
// it loads later in one context.
//
// Script thread: `run` makes a V8 isolate on the calling thread, runs the
// entry script and disposes of the isolate before it returns; `execute` runs
// a further script inside that run. Any thread: `terminate` ends the script
// running (or about to run) so that `run` returns soon.
//
// Only the V8Wrapper sources include V8 (they are built without RTTI, as the
// library is); this header keeps it out of every other source.
//
//   nuv::pinst::V8Wrapper::use_instance().set(&engine);
//   int result = nuv::pinst::V8Wrapper::use_instance().run(script_text);
#pragma once

#include <string>

#include "nuv/util/SingletonBase.h"

namespace nuv::pinst {

class Engine;

class V8Wrapper : public util::SingletonBase<V8Wrapper> {
 public:
  ~V8Wrapper() override;

  // Also clears a termination asked for an earlier Engine.
  void set(Engine* engine);
  Engine* get_engine() const;

  // Runs the entry script; 0, or -1 when it did not compile or threw (the
  // exception text is logged and printed on standard error).
  int run(const std::string& script);
  // Runs a script in the current run's context; 0, or -1 (logged).
  int execute(const std::string& script);
  // Ends the current or next run of `engine`'s script (a newer engine's run
  // is left alone).
  void terminate(Engine* engine);

  struct State;

 private:
  friend class util::SingletonBase<V8Wrapper>;
  V8Wrapper();
  // Made and freed by the sources that know V8; the rest of the class is
  // built with RTTI, so that its type information exists.
  static State* create_state();
  // Also ends V8 for the process when it was started.
  static void destroy_state(State* state);

  State* _state;
};

}  // namespace nuv::pinst
