#include "solver/system.h"

#include <sys/mman.h>
#include <unistd.h>

#ifdef __linux__
#include <sched.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <utility>

namespace rirezur2::solver::detail {

ZeroedBlock::ZeroedBlock(std::size_t bytes) {
  // Every page is written before it is read: a page first read is mapped to the shared zero
  // page, and the write after it then costs a flush of the address translation on every core the
  // process runs on, which many threads growing their tables at once spend most of their time on.
  if (bytes < kFromSystem) {
    data_ = std::malloc(bytes == 0 ? 1 : bytes);
    if (data_ == nullptr) throw std::bad_alloc();
    std::memset(data_, 0, bytes);
    return;
  }
  const bool huge = bytes >= kHugePage;
  const std::size_t mapped = huge ? bytes + kHugePage : bytes;
  if (mapped < bytes) throw std::bad_alloc();
  // A block too small for huge pages is given its pages at once, in one call.
  int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#ifdef MAP_POPULATE
  if (!huge) flags |= MAP_POPULATE;
#endif
  void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, flags, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  base_ = p;
  mapped_ = mapped;
  data_ = p;
  if (huge) {
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    data_ = reinterpret_cast<void*>((address + kHugePage - 1) / kHugePage * kHugePage);
#ifdef MADV_HUGEPAGE
    madvise(data_, bytes, MADV_HUGEPAGE);
#endif
  }
  auto* bytePointer = static_cast<volatile unsigned char*>(data_);
  for (std::size_t at = 0; at < bytes; at += kSmallPage) bytePointer[at] = 0;
}

ZeroedBlock::~ZeroedBlock() {
  if (base_ != nullptr) {
    munmap(base_, mapped_);
  } else {
    std::free(data_);
  }
}

void ZeroedBlock::Swap(ZeroedBlock& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(base_, other.base_);
  std::swap(mapped_, other.mapped_);
}

std::uint64_t AvailableMemory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  std::uint64_t value = 0;
  std::string unit;
  while (meminfo >> name >> value >> unit) {
    if (name == "MemAvailable:") return value * 1024;
  }
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0)
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
  return 0;
}

int AffinityCores() {
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
#endif
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

}  // namespace rirezur2::solver::detail
