// Run loops, observers, ports and the run-loop manager: delivery order,
// priorities, removal during a pass, stop handshakes, request and reply.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "nuv/sys/ThreadMgr.h"
#include "nuv/task/EventProvider.h"
#include "nuv/task/Observer.h"
#include "nuv/task/Port.h"
#include "nuv/task/RunLoopManager.h"
#include "nuv/task/RunLoopOnce.h"
#include "nuv/task/Timer.h"
#include "shell_quote.h"
#include "thread_waits.h"
#include "worker_loop.h"

namespace {

using messaging_test::LogCapture;
using messaging_test::WorkerThread;
using nuv::task::Event;
using nuv::task::EventProvider;
using nuv::task::Observer;
using nuv::task::Port;
using nuv::task::RunLoopManager;
using nuv::task::RunLoopOnce;
using nuv::task::take_event;
using nuv::util::Delegate;
using Clock = std::chrono::steady_clock;

// Whole milliseconds from `since` to now, on the steady clock.
long elapsed_ms(Clock::time_point since) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// A polled loop that counts its wake-up requests.
class CountingLoop : public RunLoopOnce {
 public:
  // The do_signal override below replaces the loop's wake-up, which lets the tests count signals
  // without a real wake.
  CountingLoop() : RunLoopOnce(false) {}
  std::atomic<int> signals{0};

 protected:
  // Called each time the loop asks to be woken. Tests compare the count with the number of posts.
  void do_signal() override { signals.fetch_add(1); }
};

// An observer that writes what happens to it into a shared journal.
struct Probe {
  std::string name;
  // Shared by all probes of a test, so the order across observers can be checked. The vector must
  // outlive the probe.
  std::vector<std::string>* journal;
  Observer observer;
  // Each int value the probe's process delegate popped, in delivery order.
  std::vector<int> received;
  // Optional hook, run after the value is recorded. Tests use it to stop the loop or to remove
  // observers in the middle of a pass.
  std::function<void(Probe&, Event&)> on_event;

  // The delegates are bound to `this`, so a Probe must not move after construction. For that
  // reason the priority test keeps its probes behind unique_ptr.
  Probe(const char* n, std::vector<std::string>* j) : name(n), journal(j), observer(n) {
    observer.set_attached_delegate(Delegate::bind<&Probe::attached>(this));
    observer.set_detached_delegate(Delegate::bind<&Probe::detached>(this));
    observer.set_begin_delegate(Delegate::bind<&Probe::begin>(this));
    observer.set_end_delegate(Delegate::bind<&Probe::end>(this));
    observer.set_process_delegate(Delegate::bind<&Probe::process>(this));
  }
  void note(const char* what) { journal->push_back(name + "." + what); }
  void attached() { note("attached"); }
  void detached() { note("detached"); }
  void begin() { note("begin"); }
  void end() { note("end"); }
  int process(Event& event) {
    // Every event a Probe posts carries one int first, and this pops it.
    int value = event.pop<int>();
    received.push_back(value);
    journal->push_back(name + ".event" + std::to_string(value));
    if (on_event) on_event(*this, event);
    return 0;
  }
  void post(int value) {
    // Each post takes a fresh pooled event holding one int.
    Event& event = take_event("Probe::post");
    event.push(value);
    observer.post(event);
  }
};

// Registers the loop with the manager for the constructing thread. The destructor body unregisters
// it before the member loop is destroyed.
struct RegisteredLoop {
  CountingLoop loop;
  RegisteredLoop() { RunLoopManager::use_instance().register_run_loop(&loop); }
  ~RegisteredLoop() { RunLoopManager::use_instance().unregister_run_loop(&loop); }
};

// All ten posts come from another thread before any run happens.
TEST(RunLoop, TenPostsToAnIdleLoopSignalOnceAndArriveInOnePass) {
  std::vector<std::string> journal;
  Probe probe("p", &journal);
  RegisteredLoop r;
  r.loop.add_observer(probe.observer);
  std::thread poster([&] {
    for (int i = 0; i < 10; ++i) probe.post(i);
  });
  poster.join();
  // Only the first post to an idle loop asks for a wake-up; the other nine find it already
  // signalled.
  EXPECT_EQ(r.loop.signals.load(), 1);
  EXPECT_EQ(r.loop.get_nbr_pending(), 10);
  // One run delivers all ten in posting order, between the observer's begin and end.
  EXPECT_TRUE(r.loop.run());
  EXPECT_EQ(probe.received, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(journal.front(), "p.attached");
  EXPECT_EQ(journal[1], "p.begin");
  EXPECT_EQ(journal.back(), "p.end");
  EXPECT_EQ(r.loop.get_nbr_pending(), 0);
  probe.post(10);
  // After the pass the loop is idle again, so the next post signals once more.
  EXPECT_EQ(r.loop.signals.load(), 2);
  r.loop.remove_observer(probe.observer);
}

// Lower priority values run first, and equal values keep the order in which they were added. For
// example, {2, 2, 1} gives o2 (priority 1), then o0 and o1 (both 2) in added order.
TEST(RunLoop, ObserversRunInPriorityOrder) {
  struct Case {
    std::vector<float> priorities;  // in the order added
    std::vector<std::string> begins;
  };
  const Case cases[] = {
      {{5, 1}, {"o1.begin", "o0.begin"}},
      {{0, 0, 0}, {"o0.begin", "o1.begin", "o2.begin"}},
      {{1000, 0, 0}, {"o1.begin", "o2.begin", "o0.begin"}},
      {{2, 2, 1}, {"o2.begin", "o0.begin", "o1.begin"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> journal;
    std::vector<std::unique_ptr<Probe>> probes;
    RegisteredLoop r;
    for (size_t i = 0; i < c.priorities.size(); ++i) {
      static const char* names[] = {"o0", "o1", "o2"};
      // unique_ptr keeps each Probe at a fixed address while the vector grows, because its
      // delegates point at it.
      probes.push_back(std::make_unique<Probe>(names[i], &journal));
      probes.back()->observer.set_priority(c.priorities[i]);
      r.loop.add_observer(probes.back()->observer);
    }
    // Clears the attach lines so that only this pass's begin and end lines are compared.
    journal.clear();
    r.loop.run();
    std::vector<std::string> begins, ends;
    for (auto& line : journal) {
      if (line.ends_with(".begin")) begins.push_back(line);
      // ".end" lines are renamed to ".begin" so both orders can be compared with one expected
      // list.
      if (line.ends_with(".end")) ends.push_back(line.substr(0, line.size() - 4) + ".begin");
    }
    std::vector<std::string> expected = c.begins;
    // The priorities of the first pass hold for the end delegates too.
    EXPECT_EQ(begins, expected);
    EXPECT_EQ(ends, expected);
    for (auto& p : probes) r.loop.remove_observer(p->observer);
  }
}

TEST(RunLoop, RemovalDuringAPass) {
  struct Case {
    const char* what;
    bool add_again;
    std::vector<int> b_receives;
  };
  const Case cases[] = {
      {"removed by an earlier handler: no further events", false, {1}},
      {"removed and added again in the same pass: revived", true, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> journal;
    Probe a("a", &journal), b("b", &journal);
    RegisteredLoop r;
    r.loop.add_observer(a.observer);
    r.loop.add_observer(b.observer);
    // A first pass runs every begin and end once before the events below are queued.
    r.loop.run();
    a.on_event = [&](Probe&, Event&) {
      r.loop.remove_observer(b.observer);
      if (c.add_again) r.loop.add_observer(b.observer);
    };
    // The events queue in post order b1, a0, b2, b3. b1 arrives before a's handler removes b, so
    // only b2 and b3 depend on the re-add.
    b.post(1);
    a.post(0);
    b.post(2);
    b.post(3);
    journal.clear();
    r.loop.run();
    EXPECT_EQ(b.received, c.b_receives) << c.what;
    // A removed observer's end delegate is not called in that pass.
    bool b_ended = std::find(journal.begin(), journal.end(), "b.end") != journal.end();
    EXPECT_EQ(b_ended, c.add_again) << c.what;
    a.on_event = nullptr;
    r.loop.remove_observer(a.observer);
    r.loop.remove_observer(b.observer);
  }
}

TEST(RunLoop, EventsForAnObserverNeverAddedAreIgnored) {
  std::vector<std::string> journal;
  Probe stranger("s", &journal);
  RegisteredLoop r;
  Event& event = take_event("Test::stranger");
  event.push(1);
  // The observer pointer in front routes the event to `stranger`, which was never added to this
  // loop.
  event.push_front(&stranger.observer);
  r.loop.post_to_observer(event);
  unsigned before = EventProvider::use_instance().get_nbr_avail();
  r.loop.run();
  EXPECT_TRUE(stranger.received.empty());
  // The unrouted event's cell still goes back to the pool during the run.
  EXPECT_EQ(EventProvider::use_instance().get_nbr_avail(), before + 1);
}

TEST(RunLoop, AStopFromTheOwnerEndsTheLoopAfterThePass) {
  std::vector<std::string> journal;
  Probe a("a", &journal), b("b", &journal);
  RegisteredLoop r;
  r.loop.add_observer(a.observer);
  r.loop.add_observer(b.observer);
  // stop is called while a.event1 is handled. The rest of the pass still runs: b gets event2, then
  // each observer is detached and the end delegates close the pass.
  a.on_event = [&](Probe&, Event&) { r.loop.stop(); };  // the owner thread: returns at once
  EXPECT_TRUE(r.loop.run());  // takes the calling thread as owner
  a.post(1);
  b.post(2);
  journal.clear();
  // This is the pass that contains the stop, so it still reports true.
  EXPECT_TRUE(r.loop.run());
  EXPECT_EQ(journal, (std::vector<std::string>{"a.begin", "b.begin", "a.event1", "b.event2", "a.detached",
                                               "b.detached", "a.end", "b.end"}));
  // After a stop, one run returns false and clears the owner thread id; the run after that takes
  // an owner again.
  EXPECT_FALSE(r.loop.run());  // the loop has given up its owner thread
  EXPECT_EQ(r.loop.get_owner_thread_id(), 0u);
  EXPECT_TRUE(r.loop.run());   // and runs again afresh
  a.on_event = nullptr;
  r.loop.remove_observer(a.observer);
  r.loop.remove_observer(b.observer);
}

TEST(RunLoop, AForeignStopReturnsOnlyAfterRunHasReturned) {
  // The pass's end delegate runs inside `run`, before it signals the stopper.
  struct PassEnd {
    std::atomic<bool> ended{false};
    void end() { ended = true; }
  } pass;
  Observer observer("test.pass");
  observer.set_end_delegate(Delegate::bind<&PassEnd::end>(&pass));
  std::atomic<bool> stop_returned{false};
  // A bare loop with no signal override, registered by hand on this thread.
  RunLoopOnce loop(false);
  RunLoopManager::use_instance().register_run_loop(&loop);
  loop.add_observer(observer);
  std::thread stopper([&] {
    // A stop from a thread other than the owner blocks until a run has handled it and finished its
    // pass, so the end delegate has already run here.
    loop.stop();
    EXPECT_TRUE(pass.ended.load());
    stop_returned = true;
  });
  // The loop is not running: the stopper waits until some thread runs it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(stop_returned.load());
  // Waits until the stop event is actually queued, so that the run below is sure to handle it.
  ASSERT_TRUE(thread_waits::poll_until([&] { return loop.get_nbr_pending() != 0; })) << "the stop never came";
  EXPECT_TRUE(loop.run());
  stopper.join();
  EXPECT_TRUE(stop_returned.load());
  // As after an owner's stop, the run right after the stopped pass returns false.
  EXPECT_FALSE(loop.run());
  loop.remove_observer(observer);
  RunLoopManager::use_instance().unregister_run_loop(&loop);
}

TEST(RunLoop, AForeignStopOfABlockingLoopWaitsForItsEnd) {
  std::vector<std::string> journal;
  std::mutex journal_mutex;
  Probe probe("w", &journal);
  std::atomic<unsigned> owner{0};
  WorkerThread worker([&](messaging_test::WorkerLoop& loop) {
    // The worker's body runs on its own thread; this records that thread's id.
    owner = nuv::sys::ThreadMgr::get_current_thread_id();
    loop.add_observer(probe.observer);
  });
  probe.post(5);
  worker.stop();  // returns after the worker's run has returned
  EXPECT_EQ(probe.received, (std::vector<int>{5}));
  ASSERT_GE(journal.size(), 2u);
  // The stopped pass detaches the observer before its end delegate, as in the owner-stop test.
  EXPECT_EQ(journal[journal.size() - 2], "w.detached");  // then the pass's end
  EXPECT_EQ(journal.back(), "w.end");
  // The loop ran on the worker thread, not on the test's thread.
  EXPECT_NE(owner.load(), nuv::sys::ThreadMgr::get_current_thread_id());
}

TEST(RunLoop, PostsToAnUnregisteredLoopAreDroppedAndTheirCellsReturn) {
  std::vector<std::string> journal;
  Probe probe("p", &journal);
  CountingLoop loop;
  RunLoopManager& manager = RunLoopManager::use_instance();
  manager.register_run_loop(&loop);
  // The manager tracks the loop registered most recently by the calling thread.
  EXPECT_EQ(manager.get_current_run_loop(), &loop);
  loop.add_observer(probe.observer);
  manager.unregister_run_loop(&loop);
  EXPECT_EQ(manager.get_current_run_loop(), nullptr);
  EventProvider& provider = EventProvider::use_instance();
  probe.post(0);  // creates the pool
  unsigned before = provider.get_nbr_avail();
  probe.post(1);
  // An observer whose loop is unregistered has its event dropped at once and its cell returned, so
  // the free count does not change.
  EXPECT_EQ(provider.get_nbr_avail(), before);
  EXPECT_EQ(loop.get_nbr_pending(), 0);
  // Nothing was queued, so no wake-up was asked for.
  EXPECT_EQ(loop.signals.load(), 0);
  loop.remove_observer(probe.observer);
  probe.post(2);  // attached to no loop
  EXPECT_EQ(provider.get_nbr_avail(), before);
}

TEST(RunLoop, ALoopThatGoesUnlinksWhatIsStillAttached) {
  std::vector<std::string> journal;
  Probe probe("p", &journal);
  nuv::task::Timer timer("test.orphan");
  timer.set_one_shot(0.05);
  EventProvider& provider = EventProvider::use_instance();
  const unsigned avail = provider.get_nbr_avail();
  {
    CountingLoop loop;
    RunLoopManager::use_instance().register_run_loop(&loop);
    loop.add_observer(probe.observer);
    loop.add_timer(timer);
    // Adding an observer or a timer records the loop in it.
    EXPECT_EQ(probe.observer.get_run_loop(), &loop);
    EXPECT_EQ(timer.get_run_loop(), &loop);
    RunLoopManager::use_instance().unregister_run_loop(&loop);
  }
  // Destroying the loop cleared the run loop of each observer and timer still attached.
  EXPECT_EQ(probe.observer.get_run_loop(), nullptr);
  EXPECT_EQ(timer.get_run_loop(), nullptr);
  probe.post(1);  // attached to nothing: dropped
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the disarmed timer never fires
  // The dropped post's cell came back.
  EXPECT_EQ(provider.get_nbr_avail(), avail);
  EXPECT_TRUE(probe.received.empty());
}

TEST(RunLoop, NestedRegistrationsPerThread) {
  RunLoopOnce outer(false), inner(false);
  RunLoopManager& manager = RunLoopManager::use_instance();
  manager.register_run_loop(&outer);
  manager.register_run_loop(&inner);
  // Registrations on one thread stack up: the newest is current until it is unregistered.
  EXPECT_EQ(manager.get_current_run_loop(), &inner);
  // The registrations belong to the registering thread, so another thread sees none.
  std::thread other([&] { EXPECT_EQ(manager.get_current_run_loop(), nullptr); });
  other.join();
  manager.unregister_run_loop(&inner);
  EXPECT_EQ(manager.get_current_run_loop(), &outer);
  manager.unregister_run_loop(&outer);
}

TEST(RunLoop, QueuedEventsAreDroppedWithALogLine) {
  LogCapture log;
  EventProvider& provider = EventProvider::use_instance();
  unsigned before;
  {
    RunLoopOnce loop(false);
    RunLoopManager::use_instance().register_run_loop(&loop);
    std::vector<std::string> journal;
    Probe probe("p", &journal);
    loop.add_observer(probe.observer);
    before = provider.get_nbr_avail();
    probe.post(1);
    probe.post(2);
    // The loop is unregistered and the observer removed while both events are still queued. The
    // loop's destructor then drops them.
    RunLoopManager::use_instance().unregister_run_loop(&loop);
    loop.remove_observer(probe.observer);
  }
  // Both dropped events' cells went back to the pool.
  EXPECT_EQ(provider.get_nbr_avail(), before);
  auto entries = log.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].level, 4);
  // One log line per dropped event, naming the event.
  EXPECT_EQ(entries[0].message, "event Probe::post dropped in run loop dtor");
}

// The pool is freed at exit before a loop that still queues one of its
// events; a late use at exit then makes a fresh pool. The loop must still
// leave the freed pool's event alone instead of returning it.
TEST(RunLoop, AProcessExitingWithAQueuedEventDoesNotTouchTheFreedPool) {
  // The exit case needs a real process exit, so a separate program runs through the shell. Only a
  // normal exit with status 0 passes.
  const int status = std::system(testsupport::shell_quote(EXIT_CHILD_PROGRAM).c_str());
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Port, WaitsWithATimeOut) {
  // With nothing sent the wait ends by its time-out, never before it, and
  // ends at all: the waiting thread reports back before a wait on this one
  // reaches the hang margin (an order a busy machine keeps).
  Port port, timed_out;
  // This thread waits on `port`, which nobody sends to, so only the 0.2 s time-out can end the
  // wait. The check below allows 10 ms below it.
  std::thread waiter([&] {
    Event reply;
    const auto start = Clock::now();
    EXPECT_FALSE(port.wait_for(reply, 0.2));
    EXPECT_GE(elapsed_ms(start), 190);
    // A timed-out wait leaves the reply handle without a cell.
    EXPECT_FALSE(reply.has_cell());
    timed_out.send(take_event("Test::timed_out"));
  });
  Event note;
  // Waits for the waiter's note, with the remaining hang margin as the time-out.
  EXPECT_TRUE(timed_out.wait_for(note, testsupport::hang_seconds_left()));
  waiter.join();

  // A queued event is taken without waiting: even a zero time-out gets it.
  Event reply;
  Event& sent = take_event("Test::reply");
  sent.push(42);
  port.send(sent);
  EXPECT_TRUE(port.wait_for(reply, 0.0));
  EXPECT_EQ(reply.pop<int>(), 42);
  EXPECT_STREQ(reply.get_name(), "Test::reply");
  // The one queued event is gone, so a zero time-out now fails.
  EXPECT_FALSE(port.wait_for(reply, 0.0));
}

TEST(Port, DestroyingAPortDropsItsEventsWithALogLine) {
  LogCapture log;
  EventProvider& provider = EventProvider::use_instance();
  provider.get_nbr_avail();
  unsigned before = provider.get_nbr_avail();
  {
    Port port;
    for (int i = 0; i < 2; ++i) {
      Event& event = take_event("Test::unread");
      port.send(event);
    }
    // Each send keeps its event's cell out of the pool while it is queued.
    EXPECT_EQ(provider.get_nbr_avail(), before - 2);
  }
  // The port's destructor returned both queued cells.
  EXPECT_EQ(provider.get_nbr_avail(), before);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"event dropped in port dtor", "event dropped in port dtor"}));
  EXPECT_EQ(log.entries()[0].level, 4);
}

TEST(RunLoop, ASecondPostOfAQueuedEventIsRefused) {
  LogCapture log;
  RegisteredLoop r;
  Event& event = take_event("Test::twice");
  // A stop-type event. It is posted twice without being taken in between.
  event.push(nuv::task::RunLoopBase::EventType_STOP);
  event.push(false);
  r.loop.post(event);
  r.loop.post(event);
  // Posting an event that is already queued is refused with a log line, so only one copy is
  // pending.
  EXPECT_EQ(r.loop.get_nbr_pending(), 1);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"post(): event Test::twice is queued already."}));
  // The run handles the single queued stop.
  r.loop.run();
}

// The script thread's road: a request posted to an observer of another
// thread's loop, the reply sent back through a port, many times over, from
// several requesting threads; no cell is lost on the way.
TEST(RunLoop, RequestAndReplyBetweenThreads) {
  constexpr int kRequesters = 3;
#if defined(__SANITIZE_THREAD__)
  constexpr int kRounds = 300;
#else
  constexpr int kRounds = 3000;
#endif
  struct Server {
    Observer observer{"test.Server"};
    std::atomic<int> handled{0};
    // Arguments are read in the order the requester pushed them: int, string, then the reply port.
    int serve(Event& request) {
      int value = request.pop<int>();
      std::string text = request.pop<std::string>();
      Port* port = request.pop<Port*>();
      // Counted before the reply goes: the requester may read the count as
      // soon as it holds its last reply.
      handled.fetch_add(1);
      Event& reply = take_event("Server::serve");
      reply.push(value * 2);
      reply.push(text + "!");
      port->send(reply);
      return 0;
    }
  } server;
  server.observer.set_process_delegate(Delegate::bind<&Server::serve>(&server));

  EventProvider& provider = EventProvider::use_instance();
  const unsigned avail = provider.get_nbr_avail();
  {
    // The server's observer lives on the worker thread's loop, and the requesters post to it from
    // their own threads.
    WorkerThread worker([&](messaging_test::WorkerLoop& loop) { loop.add_observer(server.observer); });
    std::vector<std::thread> requesters;
    std::atomic<int> wrong{0};
    for (int t = 0; t < kRequesters; ++t) {
      requesters.emplace_back([&, t] {
        // Each requester has its own port, so replies never cross between threads.
        Port port;
        for (int i = 0; i < kRounds; ++i) {
          // The request's cell goes back only once its journey is over and this handle is
          // destroyed at the end of the iteration, as the reference test requires.
          Event request = take_event("Client::request");  // a handle of its own
          // t*100000+i is unique per requester because kRounds stays below 100000, so a reply
          // meant for another thread would fail the check.
          request.push(t * 100000 + i);
          request.push(std::string("r") + std::to_string(i));
          request.push(&port);
          server.observer.post(request);
          Event reply;
          // Waits with no time-out, so each requester has at most one request in flight.
          port.wait(reply);
          if (reply.pop<int>() != 2 * (t * 100000 + i) || reply.pop<std::string>() != "r" + std::to_string(i) + "!")
            wrong.fetch_add(1);
        }
      });
    }
    for (auto& r : requesters) r.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(server.handled.load(), kRequesters * kRounds);
  }
  // Every cell is back in the pool.
  EXPECT_EQ(provider.get_nbr_avail(), nuv::conc::CellPoolBase::get_total_size(provider.get_nbr_zones()));
  // The pool may have grown during the test, but it never has fewer free cells than at the start.
  EXPECT_GE(provider.get_nbr_avail(), avail);
}

}  // namespace
