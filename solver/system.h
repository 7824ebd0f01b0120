#pragma once

// The solver's calls into the operating system, all in one place: address space reserved up front
// and given memory as it is needed, the memory the machine has available, and the cores the
// process may use. Every call that can fail says so, and the callers fall back.

#include <cstddef>
#include <cstdint>

namespace rirezur2::solver::detail {

// A range of address space, reserved without memory and aligned to 2 MiB so that it can be
// backed by huge pages. Memory comes with Commit, from the start of the range on.
class AddressSpace {
 public:
  AddressSpace() = default;
  ~AddressSpace();
  AddressSpace(const AddressSpace&) = delete;
  AddressSpace& operator=(const AddressSpace&) = delete;

  // Reserves `bytes`; false when the system has no such range to give.
  bool Reserve(std::size_t bytes);
  // Makes the first `bytes` of the range usable (huge pages asked for, as a hint); false when the
  // system refuses, or `bytes` is more than was reserved.
  bool Commit(std::size_t bytes);
  void* data() const { return aligned_; }
  std::size_t reserved() const { return usable_; }

  static constexpr std::size_t kHugePage = std::size_t{2} << 20;

 private:
  void* base_ = nullptr;
  std::size_t mapped_ = 0;
  void* aligned_ = nullptr;
  std::size_t usable_ = 0;
};

// The memory the machine has available now, in bytes (0 when it cannot be told).
std::uint64_t AvailableMemory();

// The cores this process may run on, at least 1.
int AffinityCores();

}  // namespace rirezur2::solver::detail
