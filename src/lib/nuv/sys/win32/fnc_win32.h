// Windows services of the base library as free functions: starting a
// program, finding and ending running processes by the name of their
// program file, visiting the threads of a process, creating a shell
// shortcut, and the path of a shell special folder.
//
//   nuv::sys::create_shortcut(link_path, target_path, "", "");
//   if (nuv::sys::kill_process_by_name("helper.exe") != 0) { ... }
//
// Processes are found by the whole name of their program file, compared
// without regard to case, never by a part of it; an empty name finds none.
#pragma once

#include <string>

namespace nuv::sys {

enum FncErr {
  FncErr_KILL = -2947,
  FncErr_SHORTCUT_SAVE = -2949,
  FncErr_SHORTCUT_SET = -2950,
  FncErr_SHORTCUT_CREATE = -2951,
  FncErr_SHORTCUT_COM = -2952,
  FncErr_EXECUTE = -2953
};

// Starts the program (UTF-8 path) with its path as its only argument, in
// `working_dir` (empty: the caller's); 0, -2953 or a conversion's code.
int execute_process(const std::string& path, const std::string& working_dir, int creation_flags,
                     bool inherit_handles, bool wait_idle);

// The first running process whose program file is named `name`.
bool find_process(int& process_id, const std::string& name);

// Ends every process that find_process finds for the name: 0, or -2947 at
// the first one that cannot be opened or ended.
int kill_process_by_name(const char* name);

// Called with the user value, a handle of the thread (closed afterwards)
// and the thread's identifier.
typedef void (*ProcessThreadCallback)(int user_value, void* thread_handle, int thread_id);

// Calls `callback` for each thread of the process that can be opened with
// `desired_access` (the calling thread only when include_current); 0.
int for_each_process_thread(int process_id, bool include_current, ProcessThreadCallback callback, int user_value,
                            int desired_access);

// Writes a shell link at `path` to `target`, with the working folder and
// the arguments when they are not empty; 0, -2949 to -2952, or a
// conversion's code.
int create_shortcut(const std::string& path, const std::string& target, const std::string& working_dir,
                    const std::string& arguments);

// The UTF-8 path of a shell special folder; throws std::runtime_error when
// the system has none or it does not convert.
std::string FileRefFactory_get_csidl_path(int csidl);

}  // namespace nuv::sys
