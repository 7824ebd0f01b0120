/*
 * Squeezes a board into one integer key and restores it, either with portable bit loops or with
 * BMI2 instructions. Both ways give the same keys, so callers can use either through a
 * BoardPacking's function pointers.
 */
#include "solver/packed_board.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace rirezur2::solver::detail {

namespace {

template <std::uint64_t (*GatherBits)(std::uint64_t, std::uint64_t)>
std::uint64_t PackWith(const Board& b, std::uint64_t squares, int squareCount) {
  // With squares 1011, pieces 1010, bellyUp 1000 and squareCount 3, the pieces gather to 110 and
  // the faces to 10, which gives the key 10110.
  return GatherBits(b.pieces, squares) | GatherBits(b.bellyUp, b.pieces) << squareCount;
}

template <std::uint64_t (*ScatterBits)(std::uint64_t, std::uint64_t)>
Board UnpackWith(std::uint64_t key, std::uint64_t squares, int squareCount) {
  Board b;
  b.pieces = ScatterBits(key, squares);
  // The pieces must be restored first, as they are the mask that places the faces.
  b.bellyUp = ScatterBits(key >> squareCount, b.pieces);
  return b;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The attribute allows BMI2 in this function alone, so it may run only after a check of the
// processor.
[[gnu::target("bmi2")]] std::uint64_t PackBmi2(const Board& b, std::uint64_t squares,
                                               int squareCount) {
  return _pext_u64(b.pieces, squares) | _pext_u64(b.bellyUp, b.pieces) << squareCount;
}

[[gnu::target("bmi2")]] Board UnpackBmi2(std::uint64_t key, std::uint64_t squares,
                                         int squareCount) {
  Board b;
  b.pieces = _pdep_u64(key, squares);
  b.bellyUp = _pdep_u64(key >> squareCount, b.pieces);
  return b;
}

bool HasFastBmi2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("bmi2") && !__builtin_cpu_is("znver1") &&
         !__builtin_cpu_is("znver2");
}
#endif

}  // namespace

const BoardPacking& PortablePacking() {
  static const BoardPacking packing{PackWith<Gather>, UnpackWith<Scatter>};
  return packing;
}

const BoardPacking& FastestPacking() {
#if defined(__x86_64__) && defined(__GNUC__)
  static const BoardPacking bmi2{PackBmi2, UnpackBmi2};
  // Static, so the processor is asked once and later calls reuse the answer.
  static const bool fast = HasFastBmi2();
  if (fast) return bmi2;
#endif
  return PortablePacking();
}

}  // namespace rirezur2::solver::detail
