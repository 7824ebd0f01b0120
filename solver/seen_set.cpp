/*
 * Reserves address space for the largest table once, then commits memory within it as Resize is
 * called, so slots_ is set only once.
 */
#include "solver/seen_set.h"

#include <algorithm>
#include <new>

namespace rirezur2::solver::detail {

SeenSet::SeenSet(std::uint64_t entries, std::uint64_t maxBytes) {
  int bits = kFirstBits;
  // 1000 entries raise a lower start to 11 bits (2048 >= 2000), if maxBytes allows.
  while (bits < 40 && (std::uint64_t{1} << bits) < 2 * entries && BytesOf(bits + 1) <= maxBytes)
    ++bits;
  // Ask for less address space until the system gives it.
  for (;; --bits) {
    if (space_.Reserve(SlotsOf(bits) * sizeof(Slot))) break;
    if (bits == kFirstBits) throw std::bad_alloc();
  }
  reservedSlots_ = SlotsOf(bits);
  slots_ = static_cast<Slot*>(space_.data());
  if (!Resize(kFirstBits)) throw std::bad_alloc();
}

bool SeenSet::Resize(int bits) {
  const std::size_t used = SlotsOf(bits);
  if (used > reservedSlots_) return false;
  const std::size_t bytes = std::min<std::size_t>(BytesOf(bits), reservedSlots_ * sizeof(Slot));
  if (!space_.Commit(bytes)) return false;
  // Changed only after the commit succeeds, so a refused Resize keeps the former size.
  bits_ = bits;
  used_ = used;
  return true;
}

}  // namespace rirezur2::solver::detail
