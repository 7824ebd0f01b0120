#pragma once

// The solver's calls into the operating system, all in one place: zero-filled memory in huge pages,
// the memory the machine has available and what the process's limits leave of it, and the cores
// the process may use. Every call that can fail
// says so, and the callers fall back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rirezur2::solver::detail {

// Zero-filled memory, freed with the object. A block of 64 KiB or more comes from the system and
// goes back to it when freed (the heap would keep it, in an arena of each thread that freed
// some); from 2 MiB on it is aligned to 2 MiB and asked for in huge pages (a hint only: the set
// of seen boards is read all over, and with small pages nearly every look-up would also miss the
// address translation cache). A smaller block comes from the heap.
class ZeroedBlock {
 public:
  static constexpr std::size_t kFromSystem = std::size_t{64} << 10;
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  static constexpr std::size_t kSmallPage = 4096;

  ZeroedBlock() = default;
  explicit ZeroedBlock(std::size_t bytes);  // throws std::bad_alloc
  ~ZeroedBlock();
  ZeroedBlock(ZeroedBlock&& other) noexcept { Swap(other); }
  ZeroedBlock& operator=(ZeroedBlock&& other) noexcept {
    Swap(other);
    return *this;
  }
  ZeroedBlock(const ZeroedBlock&) = delete;
  ZeroedBlock& operator=(const ZeroedBlock&) = delete;
  void* data() const { return data_; }

 private:
  void Swap(ZeroedBlock& other) noexcept;
  void* data_ = nullptr;
  void* base_ = nullptr;    // what was mapped, or nullptr for the heap
  std::size_t mapped_ = 0;  // its length
};

// The memory the machine has available now, in bytes (0 when it cannot be told).
std::uint64_t AvailableMemory();

// The cores this process may run on, at least 1.
int AffinityCores();

// What the memory limits of the control groups named in `membership` (the text of
// /proc/self/cgroup) leave above their usage, the least of them, for the group and every group
// above it, with the hierarchies mounted at `root` (/sys/fs/cgroup): memory.max less
// memory.current in the unified hierarchy, memory.limit_in_bytes less memory.usage_in_bytes in the
// memory hierarchy of version 1. MemoryRoom::kNoBound where no group sets a limit.
std::uint64_t ControlGroupMemoryLeft(std::string_view membership, const std::string& root);

// The same for the number of tasks (processes and threads): pids.max less pids.current, in the
// unified hierarchy and in the pids hierarchy of version 1. MemoryRoom::kNoBound where no group
// sets a limit.
std::uint64_t ControlGroupTasksLeft(std::string_view membership, const std::string& root);

// How many more tasks a user limited to `limit` (RLIMIT_NPROC) may start, given the threads of the
// processes in `proc` (/proc) whose real user is `user`: every thread of the user counts, whatever
// process it belongs to.
std::uint64_t UserTasksLeft(std::uint64_t limit, unsigned user, const std::string& proc);

}  // namespace rirezur2::solver::detail

namespace rirezur2::solver {

// How much more memory this process may take, by each of the bounds that can refuse it, in bytes;
// kNoBound where nothing sets that bound or it cannot be told.
struct MemoryRoom {
  static constexpr std::uint64_t kNoBound = ~std::uint64_t{0};
  std::uint64_t available = kNoBound;     // the memory the machine has available now
  std::uint64_t addressSpace = kNoBound;  // left below the address-space limit (RLIMIT_AS)
  // Left below the memory limit of the process's control group and of every group above it, the
  // least of them (detail::ControlGroupMemoryLeft).
  std::uint64_t controlGroup = kNoBound;
};

MemoryRoom MeasureMemoryRoom();

// How many more threads this process may start now: the least that the limit on the user's
// processes (RLIMIT_NPROC, which counts every thread of the user and does not bind root) and the
// task limits of the process's control groups leave. MemoryRoom::kNoBound where nothing bounds
// it. Other programs of the user may take some of it at any moment: a thread may still fail to
// start, and the callers must take that too.
std::uint64_t StartableThreads();

}  // namespace rirezur2::solver
