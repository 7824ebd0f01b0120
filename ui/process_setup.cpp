#include "ui/process_setup.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "commands/position_search.h"

namespace rirezur2 {

namespace {

constexpr const char* kProgram = "rirezur2";

bool spareThread = false;  // set once, by PrepareProcess() before any other thread

void SayTooFewThreads(int started) {
  std::fprintf(stderr,
               "%s: too few threads can be started for Qt (it needs %d, %d started): a limit on "
               "the user's processes or on memory\n",
               kProgram, QtThreads(), started);
  std::fflush(stderr);
}

// Starts `count` threads that all run at once, then ends them; the number that started.
int StartAtOnce(int count) {
  std::mutex mutex;
  std::condition_variable ended;
  bool release = false;
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    try {
      // Each waits until all have started, so that none ends and gives its place to the next.
      threads.emplace_back([&] {
        std::unique_lock lock(mutex);
        ended.wait(lock, [&] { return release; });
      });
    } catch (const std::system_error&) {
      break;
    }
  }
  const int started = static_cast<int>(threads.size());
  {
    const std::lock_guard lock(mutex);
    release = true;
  }
  ended.notify_all();
  for (std::thread& thread : threads) thread.join();
  return started;
}

}  // namespace

int QtPoolThreads() {
  return std::clamp(QThread::idealThreadCount(), 1, 2);
}

int QtThreads() {
  return QtPoolThreads() + 2;
}

std::optional<int> PrepareProcess() {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit space{};
  if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
    // Every thread's own heap would hold 64 MiB of the address space in reserve (and Qt starts
    // several threads): one heap for all keeps the limit for what is used.
    mallopt(M_ARENA_MAX, 1);
    // Where Qt's own memory runs out it may crash or wait for ever: too tight a limit ends the
    // game here.
    const std::uint64_t left = AddressSpaceLeft();
    if (left < kLeastAddressSpace) {
      std::fprintf(stderr,
                   "%s: the limit on the address space leaves %llu MiB, and the game needs %llu "
                   "MiB more than it has at its start\n",
                   kProgram, static_cast<unsigned long long>(left >> 20),
                   static_cast<unsigned long long>(kLeastAddressSpace >> 20));
      return kCannotStartStatus;
    }
  }
  // Far from every limit on threads, as nearly always, the count tells enough; near one, only
  // threads that do start prove that they can, their stacks in the address space included.
  constexpr std::uint64_t kFarFromTheLimit = 64;
  const int wanted = QtThreads() + 1;
  const std::uint64_t left = ThreadsLeftToStart();
  const int started =
      left >= static_cast<std::uint64_t>(wanted) + kFarFromTheLimit ? wanted : StartAtOnce(wanted);
  spareThread = started > QtThreads();
  if (started >= QtThreads()) return std::nullopt;
  SayTooFewThreads(started);
  return kCannotStartStatus;
}

bool SpareThreadAtStart() {
  return spareThread;
}

namespace {

// The pool's threads on their way: each task holds its thread until all have started, so that the
// pool starts them all. A thread that starts late may still run its task after the start-up has
// given up on it: the tasks own what they use.
struct PoolGates {
  QSemaphore started;
  QSemaphore release;
};
std::shared_ptr<PoolGates> poolGates;  // the main thread's, from KeepQtThreads on

}  // namespace

void KeepQtThreads() {
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setExpiryTimeout(-1);
  pool->setMaxThreadCount(QtPoolThreads());
  poolGates = std::make_shared<PoolGates>();
  for (int i = 0; i < QtPoolThreads(); ++i) {
    pool->start([gates = poolGates] {
      gates->started.release();
      gates->release.acquire();
    });
  }
}

bool QtThreadsKept() {
  if (!poolGates) return true;
  constexpr int kWaitMs = 5000;
  const bool all = poolGates->started.tryAcquire(QtPoolThreads(), kWaitMs);
  poolGates->release.release(QtPoolThreads());
  const int started = all ? QtPoolThreads() : poolGates->started.available();
  poolGates.reset();
  if (all) return true;
  SayTooFewThreads(started);
  return false;
}

}  // namespace rirezur2
