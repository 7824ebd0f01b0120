#pragma once

// A board in 72 bits, as the set of seen boards and the node store keep it: the 36 bits of the
// pieces, then the 36 bits of the belly-up marks. The first 64 bits fill one word; the last 8
// go into the low byte of a second word, whose other bits the owner uses.

#include <cstdint>

#include "solver/solver.h"

namespace rirezur2::solver::detail {

struct PackedBoard {
  std::uint64_t low = 0;   // pieces (bits 0..35) | bellyUp bits 0..27 (bits 36..63)
  std::uint64_t high = 0;  // bellyUp bits 28..35 (bits 0..7)
};

inline constexpr std::uint64_t kPackedHighMask = 0xFF;

inline PackedBoard Pack(const Board& b) {
  return {b.pieces | (b.bellyUp << 36), b.bellyUp >> 28};
}

// `high` may carry the owner's bits above the low byte.
inline Board Unpack(std::uint64_t low, std::uint64_t high) {
  return {low & 0xFFFFFFFFFull, (low >> 36) | ((high & kPackedHighMask) << 28)};
}

}  // namespace rirezur2::solver::detail
