#pragma once

// The proof that a position cannot be solved from invariants of the faces, one set of them for
// each layout of the pieces (which squares hold a piece), over the layouts alone: a stage whose
// every board must be seen by the layered search is told apart with a few thousandths of its
// boards (point 12 of the argument at the top of solver.cpp).
//
// Whether a jump can be made, and where it lands, depends on the layout alone; the faces only
// ride along, the pieces jumped over turning. Number the pieces of the position 0..P-1 and carry
// the numbers along the jumps: a board is then a layout, the square of each piece, and the faces
// as a vector over GF(2)^P, which a jump changes by adding the pieces jumped over. The proof
// visits every layout that jumps reach, breadth first, and keeps for each the numbering and the
// faces of the first path that reached it. A jump between two layouts already known brings the
// faces of one path in the numbering of the other: their difference, and the renumbering, are
// gathered into a subspace W closed under every renumbering met. Every board that can be reached
// then has, in the numbering kept for its layout, the kept faces plus a vector of W; if for no
// layout the kept faces lie in W, no board without a belly-up piece (faces 0) can be reached.
// When some do, the proof has failed, and tells nothing either way.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "solver/jump_table.h"
#include "solver/solver.h"

namespace rirezur2::solver::detail {

class FaceInvariantProof {
 public:
  enum class State {
    Open,    // layouts are left to visit
    Proven,  // no board without a belly-up piece can be reached from the position
    Failed,  // the invariants do not rule one out (or the memory limit stopped the proof)
  };

  // `table` is the stage's, and outlives the proof. The proof gives up (Failed) rather than take
  // more than `memoryLimit` bytes.
  FaceInvariantProof(const JumpTable& table, const Board& start, std::uint64_t memoryLimit);

  // Visits at most `layouts` more layouts, and returns the state after them. Throws
  // CancelledSearch when `options.cancel` is set.
  State Advance(std::uint64_t layouts, const Options& options);
  State state() const { return state_; }
  // The layouts visited and found so far, and the memory the proof holds now and held at most.
  std::uint64_t visited() const { return visited_; }
  std::uint64_t layouts() const { return layouts_.size(); }
  std::uint64_t bytes() const { return bytes_; }
  std::uint64_t peakBytes() const { return peakBytes_; }
  // The dimension of W so far.
  int dimension() const { return dimension_; }

 private:
  // A layout with the faces of the first path that reached it, in its numbering.
  struct Layout {
    std::uint64_t pieces;
    std::uint64_t faces;
  };
  using Renumbering = std::array<std::uint8_t, 64>;

  // Makes the tables, with the start's layout in them.
  void Start();
  // Visits layout `at`: the jumps from it to layouts not yet visited.
  void Visit(std::size_t at);
  // Adds the layout `pieces` reached from layout `from` by moving its piece `moved` to `to`,
  // with `faces`; false when the memory limit does not allow it.
  bool AddLayout(std::uint64_t pieces, std::uint64_t faces, std::size_t from, int moved, int to);
  // The index of a layout, or kNone.
  std::uint32_t Find(std::uint64_t pieces) const;
  bool GrowIndex();
  // W: a vector added to it, a renumbering that it must be closed under (false when the memory
  // limit does not allow it), the closing.
  void AddVector(std::uint64_t v);
  bool AddRenumbering(const Renumbering& r);
  void Close();
  std::uint64_t Reduced(std::uint64_t v) const;
  std::uint64_t Renumbered(const std::uint8_t* r, std::uint64_t v) const;
  // The end: Proven unless some layout's kept faces lie in W.
  void Conclude();
  // Frees the tables, once the proof has its answer.
  void Release();
  // Counts `more` bytes; false, with the proof failed, past the limit.
  bool Take(std::uint64_t more);
  // Makes room in `v` for `size` elements, doubling it, with the memory counted; false as Take.
  template <class T>
  bool Reserve(std::vector<T>& v, std::size_t size) {
    if (v.capacity() >= size) return true;
    const std::size_t capacity = std::max(size, 2 * v.capacity());
    const std::uint64_t before = v.capacity() * sizeof(T);
    if (!Take(capacity * sizeof(T))) return false;
    v.reserve(capacity);
    bytes_ -= before;
    return true;
  }

  static constexpr std::uint32_t kNone = ~0u;

  const JumpTable& table_;
  const std::uint64_t limit_;
  const Board start_;
  const int pieceCount_;
  State state_ = State::Open;
  std::vector<Layout> layouts_;
  std::vector<std::uint8_t> cells_;   // the square of each piece, pieceCount_ a layout
  std::vector<std::uint32_t> index_;  // open addressing over layouts_, kNone for empty
  std::size_t visited_ = 0;
  // W in echelon form (basis_[b] the vector whose highest bit is b, or 0), the vectors added to
  // it (which span it) and those of them not yet renumbered by every renumbering.
  std::array<std::uint64_t, 64> basis_{};
  int dimension_ = 0;
  std::vector<std::uint64_t> spanning_;
  std::vector<std::uint64_t> pending_;
  std::vector<std::uint8_t> renumberings_;  // pieceCount_ bytes each
  std::vector<std::uint32_t> renumberingIndex_;
  std::uint64_t bytes_ = 0;
  std::uint64_t peakBytes_ = 0;
};

}  // namespace rirezur2::solver::detail
