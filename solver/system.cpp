#include "solver/system.h"

#include <sys/mman.h>
#include <unistd.h>

#ifdef __linux__
#include <sched.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <utility>

namespace rirezur2::solver::detail {

ZeroedBlock::ZeroedBlock(std::size_t bytes) {
  if (bytes < kHugePage) {
    data_ = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (data_ == nullptr) throw std::bad_alloc();
    return;
  }
  const std::size_t mapped = bytes + kHugePage;
  if (mapped < bytes) throw std::bad_alloc();
  void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  base_ = p;
  mapped_ = mapped;
  const auto address = reinterpret_cast<std::uintptr_t>(p);
  data_ = reinterpret_cast<void*>((address + kHugePage - 1) / kHugePage * kHugePage);
#ifdef MADV_HUGEPAGE
  madvise(data_, bytes, MADV_HUGEPAGE);
#endif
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
