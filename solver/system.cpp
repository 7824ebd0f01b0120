#include "solver/system.h"

#include <sys/mman.h>
#include <unistd.h>

#ifdef __linux__
#include <sched.h>
#endif

#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

namespace rirezur2::solver::detail {

AddressSpace::~AddressSpace() {
  if (base_ != nullptr) munmap(base_, mapped_);
}

bool AddressSpace::Reserve(std::size_t bytes) {
  if (base_ != nullptr) return false;
  const std::size_t mapped = bytes + kHugePage;
  if (mapped < bytes) return false;
  void* p = mmap(nullptr, mapped, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return false;
  base_ = p;
  mapped_ = mapped;
  const auto address = reinterpret_cast<std::uintptr_t>(p);
  aligned_ = reinterpret_cast<void*>((address + kHugePage - 1) / kHugePage * kHugePage);
  usable_ = bytes;
#ifdef MADV_HUGEPAGE
  madvise(aligned_, usable_, MADV_HUGEPAGE);  // a hint only: small pages do as well, if slower
#endif
  return true;
}

bool AddressSpace::Commit(std::size_t bytes) {
  if (aligned_ == nullptr || bytes > usable_) return false;
  return bytes == 0 || mprotect(aligned_, bytes, PROT_READ | PROT_WRITE) == 0;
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
