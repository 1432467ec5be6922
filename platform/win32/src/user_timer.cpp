// Window and thread timers. They come due by the stand-in's 64-bit clock
// (so they keep their rhythm when timeGetTime wraps at 2^32 ms) and are
// delivered as WM_TIMER when the owning thread retrieves messages; a timer
// with a callback has it called by DispatchMessage.
#include <algorithm>
#include <mutex>
#include <vector>

#include "stand_in.h"
#include "user_internal.h"
#include "win32/seams.h"

namespace win32::user {
namespace {

// One timer as SetTimer records it. thread is the thread whose queue receives its WM_TIMER. hwnd
// is null for a thread timer.
struct Timer {
  DWORD thread = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  // period is the clamped interval in milliseconds. due is the absolute now_ms() time at which the
  // timer next fires.
  int64_t period = 0;
  TIMERPROC proc = nullptr;
  int64_t due = 0;
};

struct TimerTable {
  std::mutex mutex;
  std::vector<Timer> timers;
  // Ids for thread timers start at 1 and only grow, so a killed thread timer's id is never handed
  // out again.
  UINT_PTR next_thread_id = 1;
};

TimerTable& timer_table() {
  static TimerTable* table = new TimerTable;  // lives until exit
  return *table;
}

// A null filter accepts every timer. A filter of -1 accepts only thread timers, whose hwnd is
// null. Any other filter accepts only timers of exactly that window.
bool passes(const Timer& t, HWND filter) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) return t.hwnd == nullptr;
  return t.hwnd == filter;
}

class TimerSource final : public MessageSource {
 public:
  explicit TimerSource(DWORD thread) : _thread(thread) {}
  // When a thread's timer source goes away, every timer that thread owns, window timers included,
  // leaves the shared table.
  ~TimerSource() override {
    auto& table = timer_table();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.timers.erase(std::remove_if(table.timers.begin(), table.timers.end(),
                                      [&](const Timer& t) { return t.thread == _thread; }),
                       table.timers.end());
  }

  // Reports QS_TIMER as soon as any timer of this thread has come due. Nothing is consumed here.
  UINT status(MessageQueue&) override {
    const int64_t now = now_ms();
    auto& table = timer_table();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (const Timer& t : table.timers)
      if (t.thread == _thread && t.due <= now) return QS_TIMER;
    return 0;
  }

  // Timers never sit in the queue as messages. A WM_TIMER is built on demand from the due timer
  // with the earliest due time. Without remove, the timer's due time stays as it is, so the next
  // retrieval returns the same message again.
  bool take(MessageQueue&, HWND filter, UINT first, UINT last, bool remove, MSG* out) override {
    MSG probe{};
    probe.message = WM_TIMER;
    // Gives up at once when the message range excludes WM_TIMER.
    if (!passes_filter(probe, nullptr, first, last)) return false;
    const int64_t now = now_ms();
    auto& table = timer_table();
    std::lock_guard<std::mutex> lock(table.mutex);
    Timer* chosen = nullptr;
    for (Timer& t : table.timers) {
      if (t.thread != _thread || t.due > now || !passes(t, filter)) continue;
      if (!chosen || t.due < chosen->due) chosen = &t;
    }
    if (!chosen) return false;
    *out = MSG{};
    out->hwnd = chosen->hwnd;
    out->message = WM_TIMER;
    out->wParam = chosen->id;
    // The callback travels in lParam so that DispatchMessage can call it.
    out->lParam = reinterpret_cast<LPARAM>(chosen->proc);
    out->time = static_cast<DWORD>(now);
    if (remove) {
      // One message however late the retrieval; the rhythm stays.
      const int64_t late = now - chosen->due;
      // Skips every missed period. Example: period 100, due 1000, now 1350 gives late 350 and due
      // += 100 * (3 + 1), so due becomes 1400. late is never negative here, because only due
      // timers are chosen. period is at least USER_TIMER_MINIMUM, so the division is by a nonzero
      // value.
      chosen->due += chosen->period * (late / chosen->period + 1);
    }
    return true;
  }

  int order() const override { return kTimerSourceOrder; }

  // Returns -1 when this thread has no timers, 0 when one is already due, and otherwise the
  // shortest wait in milliseconds.
  int64_t due_in_ms(MessageQueue&) override {
    const int64_t now = now_ms();
    int64_t best = -1;
    auto& table = timer_table();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (const Timer& t : table.timers) {
      if (t.thread != _thread) continue;
      int64_t in = std::max<int64_t>(t.due - now, 0);
      if (best < 0 || in < best) best = in;
    }
    return best;
  }

 private:
  const DWORD _thread;
};

// Installs this thread's TimerSource on its queue if it is not there yet, then wakes the queue so
// that a waiting thread re-checks its due times. A thread without a queue keeps its timers stored
// but is not woken.
void wake(DWORD thread) {
  auto queue = queue_of_thread(thread);
  if (!queue) return;
  queue->owned_source(kTimerSourceOrder, [thread] { return std::make_shared<TimerSource>(thread); });
  std::lock_guard<std::mutex> lock(queue->mutex());
  queue->wake_locked();
}

}  // namespace

// Removes every timer of the window, whatever thread set it.
void drop_timers_of_window(HWND hwnd) {
  auto& table = timer_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.timers.erase(std::remove_if(table.timers.begin(), table.timers.end(),
                                    [&](const Timer& t) { return t.hwnd == hwnd; }),
                     table.timers.end());
}

}  // namespace win32::user

using namespace win32;
using namespace win32::user;

extern "C" {

// A window timer belongs to the window's thread, which may differ from the caller. A thread timer
// belongs to the calling thread. An unknown window fails with 0.
UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  DWORD thread = GetCurrentThreadId();
  if (hwnd) {
    auto window = find_window(hwnd);
    if (!window) return 0;
    thread = window->thread_id;
  }
  // Makes sure the calling thread has a message queue.
  current_queue();
  // An elapse of 0, for example, becomes USER_TIMER_MINIMUM.
  const int64_t period = std::clamp<int64_t>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  UINT_PTR result;
  {
    auto& table = timer_table();
    std::lock_guard<std::mutex> lock(table.mutex);
    Timer* existing = nullptr;
    for (Timer& t : table.timers)
      if (t.hwnd == hwnd && t.id == id && (hwnd || t.thread == thread)) existing = &t;
    if (!existing) {
      Timer t;
      t.thread = thread;
      t.hwnd = hwnd;
      // A thread timer gets an id of its own unless it replaces one.
      t.id = hwnd ? id : table.next_thread_id++;
      table.timers.push_back(t);
      existing = &table.timers.back();
    }
    existing->period = period;
    existing->proc = proc;
    // Setting an existing timer again restarts its rhythm from now.
    existing->due = now_ms() + period;
    // A window timer reports its id, or 1 when the id is 0, so a successful call never returns 0.
    result = hwnd ? (id ? id : 1) : existing->id;
  }
  // Runs after the table lock is released, because wake takes the queue's own lock.
  wake(thread);
  return result;
}

// A thread timer can be killed only from the thread that owns it. Once the timer is erased, no
// further WM_TIMER is built for it.
BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
  const DWORD thread = GetCurrentThreadId();
  auto& table = timer_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = std::find_if(table.timers.begin(), table.timers.end(), [&](const Timer& t) {
    return t.hwnd == hwnd && t.id == id && (hwnd || t.thread == thread);
  });
  if (it == table.timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  table.timers.erase(it);
  return TRUE;
}

}  // extern "C"

namespace win32::seams {

// Counts the timers of all threads.
size_t timer_count() {
  auto& table = timer_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  return table.timers.size();
}

}  // namespace win32::seams
