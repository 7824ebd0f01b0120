#include "solver/system.h"

#include <dirent.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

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

namespace {

// The first whole number of a file, or nothing (a missing file, "max", anything else).
bool ReadNumber(const std::string& path, std::uint64_t& value) {
  std::ifstream file(path);
  return static_cast<bool>(file >> value);
}

// Whether `name` is one of the comma-separated names of `list`.
bool IsInList(std::string_view list, std::string_view name) {
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    if (list.substr(0, comma) == name) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// A controller's hierarchy: where it is mounted and the files of a group's limit and usage.
struct Hierarchy {
  std::string folder;
  const char* limit;
  const char* usage;
};

// What the limits of the groups named in `membership` leave above their usage, the least of them,
// for the group and every group above it. `unified` is the hierarchy of version 2 (lines
// "0::/the/group"), `controller` and `v1` the controller's own hierarchy of version 1 (lines
// "4:memory:/the/group").
std::uint64_t ControlGroupLeft(std::string_view membership, const Hierarchy& unified,
                               std::string_view controller, const Hierarchy& v1) {
  std::vector<std::pair<Hierarchy, std::string>> groups;
  for (std::size_t at = 0; at < membership.size();) {
    std::size_t end = membership.find('\n', at);
    if (end == std::string_view::npos) end = membership.size();
    const std::string_view line = membership.substr(at, end - at);
    at = end + 1;
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const std::string group(line.substr(second + 1));
    if (group.empty() || group.front() != '/') continue;
    if (line.substr(0, first) == "0" && controllers.empty()) {
      groups.push_back({unified, group});
    } else if (IsInList(controllers, controller)) {
      groups.push_back({v1, group});
    }
  }
  std::uint64_t least = MemoryRoom::kNoBound;
  for (const auto& [hierarchy, group] : groups) {
    // A limit set on a group above holds as well; the root group has none.
    for (std::string at = group; !at.empty() && at != "/";
         at = at.substr(0, std::max<std::size_t>(at.rfind('/'), 1))) {
      const std::string folder = hierarchy.folder + at + "/";
      std::uint64_t limit = 0;
      std::uint64_t usage = 0;
      if (ReadNumber(folder + hierarchy.limit, limit) &&
          ReadNumber(folder + hierarchy.usage, usage))
        least = std::min(least, limit > usage ? limit - usage : 0);
    }
  }
  return least;
}

// The value of a field "Name:\tvalue ..." of a status file, or nothing.
bool StatusField(const std::string& status, std::string_view name, std::uint64_t& value) {
  for (std::size_t at = 0; at < status.size();) {
    std::size_t end = status.find('\n', at);
    if (end == std::string::npos) end = status.size();
    const std::string_view line(status.data() + at, end - at);
    at = end + 1;
    if (line.size() > name.size() && line.substr(0, name.size()) == name &&
        line[name.size()] == ':') {
      const std::string rest(line.substr(name.size() + 1));
      char* after = nullptr;
      value = std::strtoull(rest.c_str(), &after, 10);
      return after != rest.c_str();
    }
  }
  return false;
}

}  // namespace

std::uint64_t ControlGroupMemoryLeft(std::string_view membership, const std::string& root) {
  return ControlGroupLeft(membership, {root, "memory.max", "memory.current"}, "memory",
                          {root + "/memory", "memory.limit_in_bytes", "memory.usage_in_bytes"});
}

std::uint64_t ControlGroupTasksLeft(std::string_view membership, const std::string& root) {
  return ControlGroupLeft(membership, {root, "pids.max", "pids.current"}, "pids",
                          {root + "/pids", "pids.max", "pids.current"});
}

std::uint64_t UserTasksLeft(std::uint64_t limit, unsigned user, const std::string& proc) {
  DIR* dir = opendir(proc.c_str());
  if (dir == nullptr) return MemoryRoom::kNoBound;
  std::uint64_t tasks = 0;
  std::string status;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    std::ifstream file(proc + "/" + entry->d_name + "/status");
    status.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    std::uint64_t uid = 0;
    std::uint64_t threads = 0;
    // A process that ended meanwhile has no status to read.
    if (StatusField(status, "Uid", uid) && uid == user && StatusField(status, "Threads", threads))
      tasks += threads;
  }
  closedir(dir);
  return limit > tasks ? limit - tasks : 0;
}

}  // namespace rirezur2::solver::detail

namespace rirezur2::solver {

namespace {

std::uint64_t AddressSpaceLeft() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return MemoryRoom::kNoBound;
  // The first field of statm: the pages of the address space in use.
  std::uint64_t pages = 0;
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (!detail::ReadNumber("/proc/self/statm", pages) || pageSize <= 0) return MemoryRoom::kNoBound;
  const std::uint64_t used = pages * static_cast<std::uint64_t>(pageSize);
  const auto cap = static_cast<std::uint64_t>(limit.rlim_cur);
  return cap > used ? cap - used : 0;
}

std::string ReadAll(const char* path) {
  std::ifstream file(path);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Whether the kernel lets this process pass the limit on the user's processes: root, or a holder
// of CAP_SYS_RESOURCE or CAP_SYS_ADMIN.
bool PassesProcessLimit() {
  if (getuid() == 0) return true;
  const std::string status = ReadAll("/proc/self/status");
  const std::size_t at = status.find("CapEff:");
  if (at == std::string::npos) return false;
  const std::uint64_t effective = std::strtoull(status.c_str() + at + 7, nullptr, 16);
  constexpr std::uint64_t kSysAdmin = std::uint64_t{1} << 21;
  constexpr std::uint64_t kSysResource = std::uint64_t{1} << 24;
  return (effective & (kSysAdmin | kSysResource)) != 0;
}

}  // namespace

std::uint64_t StartableThreads() {
  std::uint64_t left =
      detail::ControlGroupTasksLeft(ReadAll("/proc/self/cgroup"), "/sys/fs/cgroup");
  rlimit limit{};
  if (getrlimit(RLIMIT_NPROC, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      PassesProcessLimit())
    return left;
  const auto most = static_cast<std::uint64_t>(limit.rlim_cur);
  // The tasks of the whole system, the fourth field of loadavg ("1/345"), count the user's among
  // them: far below the limit, as nearly always, they tell enough without a look at every process.
  constexpr std::uint64_t kEnough = 64;
  std::uint64_t system = 0;
  const std::string load = ReadAll("/proc/loadavg");
  const std::size_t slash = load.find('/');
  if (slash != std::string::npos) system = std::strtoull(load.c_str() + slash + 1, nullptr, 10);
  if (system != 0 && most > system + kEnough) return std::min(left, most - system);
  return std::min(left, detail::UserTasksLeft(most, static_cast<unsigned>(getuid()), "/proc"));
}

MemoryRoom MeasureMemoryRoom() {
  MemoryRoom room;
  const std::uint64_t available = detail::AvailableMemory();
  if (available != 0) room.available = available;
  room.addressSpace = AddressSpaceLeft();
  room.controlGroup =
      detail::ControlGroupMemoryLeft(ReadAll("/proc/self/cgroup"), "/sys/fs/cgroup");
  return room;
}

}  // namespace rirezur2::solver
