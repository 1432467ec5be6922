// The audio path allocates nothing, takes no lock and makes no system call.
// Allocation and lock functions of the C library are wrapped for the whole
// test program (the test host's real-time probe), counting calls made while
// the audio path runs; a child process runs the audio path under a
// system-call filter that kills it at the first call.
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "VstHost.h"
#include "dsp_fixture.h"
#include "test_signal.h"

namespace {

using namespace dsp_fixture;

// Every road and routing, parameters moving all the time (ramps, layouts,
// band fades, filter designs), in host blocks of changing size. watch wraps
// each process call.
template <class Watch>
void run_workload(std::vector<std::unique_ptr<TalvioDsp>>& dsps, Watch watch) {
  const std::vector<float> in_l = test_signal::noise(4096, 1), in_r = test_signal::noise(4096, 2);
  std::vector<float> out_l(4096), out_r(4096);
  float step = 0;
  for (auto& dsp : dsps) {
    for (int round = 0; round < 24; ++round) {
      for (int i = 0; i < 8; ++i) dsp->use_param(i).apply_nrm_val(0.5f + 0.5f * std::sin(step += 0.37f));
      int pos = 0;
      for (int block : {1, 63, 64, 65, 200, 511, 17, 1000}) {
        const float* src[2] = {in_l.data() + pos, in_r.data() + pos};
        float* dst[2] = {out_l.data() + pos, out_r.data() + pos};
        watch([&] {
          dsp->process(dst, src, block, false);
          dsp->process_twin(dst, src, block, false);
        });
        pos += block;
      }
    }
  }
}

std::vector<std::unique_ptr<TalvioDsp>> make_all_roads() {
  std::vector<std::unique_ptr<TalvioDsp>> dsps;
  for (float fs : {4000.f, 44100.f, 384000.f}) {
    for (bool in_stereo : {false, true}) {
      for (bool out_stereo : {false, true}) dsps.push_back(make_dsp({fs, in_stereo, out_stereo}));
    }
  }
  return dsps;
}

TEST(AudioPath, AllocatesNothingAndTakesNoLock) {
  if (!vsthost::rt_hooks_active()) GTEST_SKIP() << "allocation hooks are off in sanitizer builds";
  auto dsps = make_all_roads();
  // The hooks themselves see allocations and locks.
  vsthost::rt_reset();
  {
    vsthost::RtWatch watch;
    void* volatile probe = malloc(16);  // kept: the compiler may drop a pair it can see through
    free(probe);
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_lock(&mutex);
    pthread_mutex_unlock(&mutex);
  }
  ASSERT_EQ(vsthost::rt_counts().nbr_alloc, 2);
  ASSERT_EQ(vsthost::rt_counts().nbr_lock, 1);

  vsthost::rt_reset();
  run_workload(dsps, [](auto&& fn) {
    vsthost::RtWatch watch;
    fn();
  });
  EXPECT_EQ(vsthost::rt_counts().nbr_alloc, 0);
  EXPECT_EQ(vsthost::rt_counts().nbr_lock, 0);
}

TEST(AudioPath, MakesNoSystemCall) {
  if (!vsthost::rt_hooks_active()) GTEST_SKIP() << "the sanitizers' runtimes make calls of their own";
  auto dsps = make_all_roads();
  // Once here, so that nothing runs for the first time in the child.
  run_workload(dsps, [](auto&& fn) { fn(); });

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Only exit_group is allowed; any other call kills the process.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_exit_group, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
    };
    sock_fprog prog = {static_cast<unsigned short>(sizeof(filter) / sizeof(filter[0])), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) != 0) {
      _exit(3);
    }
    run_workload(dsps, [](auto&& fn) { fn(); });
    syscall(SYS_exit_group, 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << "no system-call filter on this machine";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the audio path made a system call (signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
}

}  // namespace
