#pragma once

// The set of every board seen between moves.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "solver/jump_table.h"
#include "solver/packed_board.h"
#include "solver/system.h"

namespace rirezur2::solver::detail {

// Open addressing with linear probing. A slot holds the board itself (72 bits, packed), the kept
// jumps and the node's index, so that a look-up touches one slot and no node:
//   key:  PackedBoard::low
//   rest: PackedBoard::high (bits 0..7) | jumps (bits 8..23) | node index + 1 (bits 24..55)
// A slot whose `rest` is 0 is empty.
//
// A board's home slot is the top bits of its hash, and a run of full slots goes on past the last
// home into a tail instead of wrapping round. Doubling the table then sends a board at home h to
// home 2h or 2h + 1, never below where it stood (but for a few boards near the start, put back
// last), so the table doubles in place, from the top down. It lives in address space reserved up
// front for the largest table allowed, and memory is touched only as the table reaches it: the
// set is read at random all over, it is asked for in huge pages (with small ones nearly every
// look-up would also miss the address translation cache), and on this kind of machine memory
// touched for the first time is slow to come by.
struct Slot {
  std::uint64_t key = 0;
  std::uint64_t rest = 0;
};

class SeenSet {
 public:
  // Room for a table of at least `entries` boards at half load and at most `maxBytes`, as far as
  // the address space allows. Throws std::bad_alloc when not even the first table can be had.
  SeenSet(std::uint64_t entries, std::uint64_t maxBytes);

  // The slots 0 .. used() - 1: the homes and the tail after them.
  std::size_t used() const { return used_; }
  std::size_t homes() const { return std::size_t{1} << bits_; }
  std::size_t HomeOf(std::uint64_t hash) const {
    return static_cast<std::size_t>(hash >> (64 - bits_));
  }
  Slot& operator[](std::size_t i) { return slots_[i]; }
  // The memory the table holds now, and would hold after doubling.
  std::uint64_t bytes() const { return BytesOf(bits_); }
  std::uint64_t bytesAfterGrow() const { return BytesOf(bits_ + 1); }
  // Whether the reserved space has room for the doubled table.
  bool CanGrow() const { return SlotsOf(bits_ + 1) <= reservedSlots_; }

  // Doubles the table; false when the reserved space or the system refuses (the table is then as
  // it was). `poll()` is called now and then, and may throw to abandon the set.
  template <class Poll>
  bool Grow(const Poll& poll) {
    const std::size_t oldUsed = used_;
    if (!Resize(bits_ + 1)) return false;
    std::vector<Slot> later;
    for (std::size_t j = oldUsed; j-- > 0;) {
      if ((j & 0xFFFFF) == 0) poll();
      const Slot slot = slots_[j];
      if (slot.rest == 0) continue;
      slots_[j] = {};
      // Every slot above j is in its new place already; one whose new home is below j must wait
      // until the old slots there have moved.
      const std::size_t home = HomeOf(HashOfSlot(slot));
      if (home < j || !Put(slot, home)) later.push_back(slot);
    }
    for (const Slot& slot : later) {
      // A run reached the end of the tail: double again.
      while (!Put(slot, HomeOf(HashOfSlot(slot)))) {
        if (!Grow(poll)) throw std::bad_alloc();
      }
    }
    return true;
  }

 private:
  static constexpr int kFirstBits = 16;
  static constexpr std::size_t kTail = 4096;

  static std::size_t SlotsOf(int bits) { return (std::size_t{1} << bits) + kTail; }
  static std::uint64_t BytesOf(int bits) {
    const std::size_t huge = AddressSpace::kHugePage;
    return (SlotsOf(bits) * sizeof(Slot) + huge - 1) / huge * huge;
  }
  static std::uint64_t HashOfSlot(const Slot& slot) { return HashOf(Unpack(slot.key, slot.rest)); }
  bool Resize(int bits);
  // Puts a board into the first free slot from `home` on; false if the run reaches the end.
  bool Put(const Slot& slot, std::size_t home) {
    for (std::size_t i = home; i < used_; ++i) {
      if (slots_[i].rest == 0) {
        slots_[i] = slot;
        return true;
      }
    }
    return false;
  }

  AddressSpace space_;
  std::size_t reservedSlots_ = 0;
  Slot* slots_ = nullptr;
  int bits_ = 0;
  std::size_t used_ = 0;
};

}  // namespace rirezur2::solver::detail
