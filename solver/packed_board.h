#pragma once

// A board as the set of seen boards keeps it, with the fields the search keeps beside it: the
// layer (the moves that first reach it), and its value, the fewest jumps of those moves (then the
// least landing square, see solver.cpp) as jumps << 6 | landing cell.
//
// Two forms, chosen by the stage:
// - OneWordLayout, 8 bytes: which of the stage's S squares hold a piece (S bits, in cell order),
//   then the face of each of its P pieces (P bits, in cell order), then the value and the layer.
//   Packing is written once, in packed_board.cpp, in a portable form and one with BMI2.
//   It holds every stage with S + P <= 43: 26 squares and 17 pieces, 36 squares and 7 pieces.
// - TwoWordLayout, 16 bytes: the two masks themselves, for any stage.
// Squares and holes never change, and nor does the number of pieces, so a board packs the same
// way all through a search.

#include <bit>
#include <cstdint>

#include "solver/solver.h"

namespace rirezur2::solver::detail {

// The bits of x at the places of mask's bits, packed at the bottom in their order (what BMI2's
// pext does in one instruction).
inline std::uint64_t Gather(std::uint64_t x, std::uint64_t mask) {
  std::uint64_t out = 0;
  for (std::uint64_t bit = 1; mask != 0; mask &= mask - 1, bit <<= 1) {
    if ((x & mask & -mask) != 0) out |= bit;
  }
  return out;
}

// The bottom bits of x, put at the places of mask's bits in their order (BMI2's pdep).
inline std::uint64_t Scatter(std::uint64_t x, std::uint64_t mask) {
  std::uint64_t out = 0;
  for (; mask != 0; mask &= mask - 1, x >>= 1) {
    if ((x & 1) != 0) out |= mask & -mask;
  }
  return out;
}

// Packing a board into OneWordLayout's key and back: `squares` the stage's squares and
// `squareCount` their number.
struct BoardPacking {
  std::uint64_t (*pack)(const Board& b, std::uint64_t squares, int squareCount);
  Board (*unpack)(std::uint64_t key, std::uint64_t squares, int squareCount);
};

// With Gather and Scatter above.
const BoardPacking& PortablePacking();
// With pext and pdep where the processor has them and they are fast (not on the AMD processors
// before Zen 3, which take many cycles over them), else PortablePacking().
const BoardPacking& FastestPacking();

// The hash of a board as two masks, for the sets of chain boards and the two-word form.
inline std::uint64_t HashOf(const Board& b) {
  std::uint64_t h = b.pieces * 0x9E3779B97F4A7C15ull;
  h ^= (b.bellyUp + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return h;
}

inline std::uint64_t MixBits(std::uint64_t h) {
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 32;
  return h;
}

struct OneWordLayout {
  using Entry = std::uint64_t;
  using Key = std::uint64_t;
  static constexpr int kKeyBits = 43;
  static constexpr unsigned kMaxLayer = 127;
  // Kept jumps stop at this; layer_search.cpp says why that loses nothing.
  static constexpr unsigned kMaxJumps = 255;

  explicit OneWordLayout(const Stage& stage, const BoardPacking& chosen = FastestPacking())
      : packing(&chosen), squares(stage.squares), squareCount(std::popcount(stage.squares)) {}
  static bool Fits(const Stage& stage, const Board& board) {
    return std::popcount(stage.squares) + std::popcount(board.pieces) <= kKeyBits;
  }

  Key KeyOf(const Board& b) const { return packing->pack(b, squares, squareCount); }
  Board BoardOf(Key key) const { return packing->unpack(key, squares, squareCount); }
  static std::uint64_t HashOf(Key key) { return MixBits(key * 0x9E3779B97F4A7C15ull); }

  // A key is never 0 (a board has pieces), so the empty slot is 0.
  static bool IsEmpty(Entry e) { return e == 0; }
  static bool HasKey(Entry e, Key key) { return (e & kKeyMask) == key; }
  static Key KeyOfEntry(Entry e) { return e & kKeyMask; }
  static unsigned LayerOf(Entry e) { return static_cast<unsigned>(e >> 57); }
  static unsigned ValueOf(Entry e) { return static_cast<unsigned>(e >> kKeyBits) & 0x3FFF; }
  static Entry Make(Key key, unsigned layer, unsigned value) {
    return key | static_cast<std::uint64_t>(value) << kKeyBits |
           static_cast<std::uint64_t>(layer) << 57;
  }
  static void SetValue(Entry& e, unsigned value) {
    e = (e & ~(std::uint64_t{0x3FFF} << kKeyBits)) | static_cast<std::uint64_t>(value) << kKeyBits;
  }

  static constexpr std::uint64_t kKeyMask = (std::uint64_t{1} << kKeyBits) - 1;
  const BoardPacking* packing;
  std::uint64_t squares;
  int squareCount;
  // The most layers and kept jumps the search lets this form hold: the form's own, or less for
  // the tests of what the search does past them.
  unsigned maxLayer = kMaxLayer;
  unsigned maxJumps = kMaxJumps;
};

struct TwoWordLayout {
  // pieces | layer << 36 (28 bits); bellyUp | value << 36 (jumps 16 bits, landing cell 6 bits)
  struct Entry {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
  };
  using Key = Board;
  static constexpr unsigned kMaxLayer = (1u << 28) - 1;
  static constexpr unsigned kMaxJumps = 0xFFFF;

  explicit TwoWordLayout(const Stage&) {}
  unsigned maxLayer = kMaxLayer;
  unsigned maxJumps = kMaxJumps;

  Key KeyOf(const Board& b) const { return b; }
  Board BoardOf(const Key& key) const { return key; }
  static std::uint64_t HashOf(const Key& b) { return detail::HashOf(b); }

  static bool IsEmpty(const Entry& e) { return e.a == 0; }
  static bool HasKey(const Entry& e, const Key& key) {
    return (e.a & kMask36) == key.pieces && (e.b & kMask36) == key.bellyUp;
  }
  static Key KeyOfEntry(const Entry& e) { return {e.a & kMask36, e.b & kMask36}; }
  static unsigned LayerOf(const Entry& e) { return static_cast<unsigned>(e.a >> 36); }
  static unsigned ValueOf(const Entry& e) { return static_cast<unsigned>(e.b >> 36); }
  static Entry Make(const Key& key, unsigned layer, unsigned value) {
    return {key.pieces | static_cast<std::uint64_t>(layer) << 36,
            key.bellyUp | static_cast<std::uint64_t>(value) << 36};
  }
  static void SetValue(Entry& e, unsigned value) {
    e.b = (e.b & kMask36) | static_cast<std::uint64_t>(value) << 36;
  }

  static constexpr std::uint64_t kMask36 = (std::uint64_t{1} << 36) - 1;
};

}  // namespace rirezur2::solver::detail
