/*
 * Tries to prove that no play from the start board reaches one without a belly-up piece. Which
 * jumps exist depends on the occupied cells alone, so Advance walks layouts of cells breadth
 * first, keeping for each the piece numbering and faces of the first path that found it. Another
 * path to a known layout gives a renumbering of the pieces and a difference of faces; W, the XOR
 * span held in basis_, collects the differences and is kept closed under the renumberings. If no
 * layout's faces lie in W at the end, the state is Proven; Failed means only that this proof gave
 * no answer.
 */
#include "solver/face_invariants.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "solver/packed_board.h"
#include "solver/search_limits.h"

namespace rirezur2::solver::detail {

namespace {

// Most proofs end within a few hundred layouts: the tables start small.
constexpr std::size_t kFirstIndexSlots = 256;

std::uint64_t HashOfPieces(std::uint64_t pieces) {
  return MixBits(pieces * 0x9E3779B97F4A7C15ull);
}

// Each step multiplies before the next number comes in, so the order of the numbers counts, as it
// must for permutations of the same numbers.
std::uint64_t HashOfRenumbering(const std::uint8_t* r, int count) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (int i = 0; i < count; ++i) h = (h ^ r[i]) * 0x100000001B3ull;
  return MixBits(h);
}

}  // namespace

FaceInvariantProof::FaceInvariantProof(const JumpTable& table, const Board& start,
                                       std::uint64_t memoryLimit)
    : table_(table), limit_(memoryLimit), start_(start), pieceCount_(std::popcount(start.pieces)) {}

void FaceInvariantProof::Start() {
  spanning_.reserve(64);
  pending_.reserve(64);
  // Both index tables are charged at once: 2 * 256 slots of 4 bytes, 2048 bytes.
  if (!Take(kFirstIndexSlots * 2 * sizeof(std::uint32_t))) return;
  index_.assign(kFirstIndexSlots, kNone);
  renumberingIndex_.assign(kFirstIndexSlots, kNone);
  std::array<std::uint8_t, 64> cells{};
  std::uint64_t faces = 0;
  int i = 0;
  for (std::uint64_t rest = start_.pieces; rest != 0; rest &= rest - 1, ++i) {
    const int cell = std::countr_zero(rest);
    cells[i] = static_cast<std::uint8_t>(cell);
    // Bit i stands for piece i, not for its cell: with pieces on cells 3, 7 and 12 and only the
    // last belly-up, faces is 0b100.
    faces |= ((start_.bellyUp >> cell) & 1) << i;
  }
  if (!Reserve(layouts_, 128) || !Reserve(cells_, 128 * static_cast<std::size_t>(pieceCount_)))
    return;
  layouts_.push_back({start_.pieces, faces});
  cells_.insert(cells_.end(), cells.begin(), cells.begin() + pieceCount_);
  index_[HashOfPieces(start_.pieces) & (index_.size() - 1)] = 0;
}

FaceInvariantProof::State FaceInvariantProof::Advance(std::uint64_t layouts,
                                                      const Options& options) {
  // The tables are made at the first call: most searches end before the proof is wanted.
  if (state_ == State::Open && layouts_.empty()) Start();
  // layouts_ is its own queue: Visit appends to it, and visited_ marks where the next call goes
  // on.
  for (std::uint64_t n = 0; state_ == State::Open && n < layouts && visited_ < layouts_.size();
       ++n) {
    if ((visited_ & 255) == 0) StopIfCancelled(options);
    Visit(visited_);
    ++visited_;
  }
  // Reached only when a whole walk is done; a call that merely used up its share of layouts stays
  // Open.
  if (state_ == State::Open && visited_ == layouts_.size()) Conclude();
  if (state_ != State::Open) Release();
  return state_;
}

void FaceInvariantProof::Visit(std::size_t at) {
  // A copy, like the row of cells below, since AddLayout may move both vectors while the jumps are
  // gone through.
  const Layout here = layouts_[at];
  // A layout whose kept faces lie in W holds, for all the proof can tell, a board without a
  // belly-up piece; W only grows, so that stays so.
  if (Reduced(here.faces) == 0) {
    state_ = State::Failed;
    return;
  }
  const int count = pieceCount_;
  std::array<std::uint8_t, 64> cells{};
  std::copy_n(cells_.begin() + static_cast<std::ptrdiff_t>(at * count), count, cells.begin());
  std::array<std::uint8_t, 64> pieceAt{};  // by cell
  for (int i = 0; i < count; ++i) pieceAt[cells[i]] = static_cast<std::uint8_t>(i);
  std::array<JumpTo, 8> jumps;
  for (std::uint64_t rest = here.pieces; rest != 0; rest &= rest - 1) {
    const int from = std::countr_zero(rest);
    const int found = JumpsFrom(table_, here.pieces, from, jumps);
    for (int j = 0; j < found; ++j) {
      const int to = jumps[j].to;
      const std::uint64_t pieces =
          here.pieces ^ (std::uint64_t{1} << from) ^ (std::uint64_t{1} << to);
      // The jumping piece keeps its face and its number; only the pieces jumped over turn.
      std::uint64_t faces = here.faces;
      for (std::uint64_t over = jumps[j].over; over != 0; over &= over - 1)
        faces ^= std::uint64_t{1} << pieceAt[std::countr_zero(over)];
      const std::uint32_t id = Find(pieces);
      if (id == kNone) {
        if (!AddLayout(pieces, faces, at, pieceAt[from], to)) return;
        // Found with its kept faces in W already, it would fail the proof once visited.
        if (Reduced(faces) == 0) {
          state_ = State::Failed;
          return;
        }
        continue;
      }
      // A layout visited already saw this jump the other way; its renumbering and difference are
      // the inverse of this one's, which W holds with this one's.
      if (id < at) continue;
      // The numbering of the stored layout turned round: from a cell to the piece number there.
      std::array<std::uint8_t, 64> pieceThere{};
      const std::uint8_t* there = &cells_[static_cast<std::size_t>(id) * count];
      for (int i = 0; i < count; ++i) pieceThere[there[i]] = static_cast<std::uint8_t>(i);
      Renumbering r{};
      bool same = true;
      for (int i = 0; i < count; ++i) {
        // The number that the stored layout gives to the cell where piece i stands after the jump.
        // If piece 0 lands on cell 9 and piece 1 stands on 4, while the stored layout has 0 on 4
        // and 1 on 9, then r = {1, 0}. Faces 0b01 become 0b10, and against stored faces 0b11 the
        // difference is 0b01.
        r[i] = pieceThere[i == pieceAt[from] ? to : cells[i]];
        same = same && r[i] == i;
      }
      if (!same && !AddRenumbering(r)) return;
      AddVector(Renumbered(r.data(), faces) ^ layouts_[id].faces);
      // Has to follow before W is used again: AddVector leaves the new vectors' renumbered images
      // still to be added.
      Close();
      if (dimension_ == count) {  // W is every vector, faces 0 among them
        state_ = State::Failed;
        return;
      }
    }
  }
}

bool FaceInvariantProof::AddLayout(std::uint64_t pieces, std::uint64_t faces, std::size_t from,
                                   int moved, int to) {
  const std::size_t count = static_cast<std::size_t>(pieceCount_);
  // At most half the slots are filled, so that the probing here and in Find meets an empty one.
  // With 256 slots, the 129th layout doubles them.
  if (2 * (layouts_.size() + 1) > index_.size() && !GrowIndex()) return false;
  // Both reservations come before either append, so a refusal leaves no layout without its row of
  // cells.
  if (!Reserve(layouts_, layouts_.size() + 1) || !Reserve(cells_, cells_.size() + count))
    return false;
  const auto id = static_cast<std::uint32_t>(layouts_.size());
  layouts_.push_back({pieces, faces});
  const std::size_t start = cells_.size();
  cells_.resize(start + count);
  std::copy_n(cells_.begin() + static_cast<std::ptrdiff_t>(from * count), count,
              cells_.begin() + static_cast<std::ptrdiff_t>(start));
  cells_[start + static_cast<std::size_t>(moved)] = static_cast<std::uint8_t>(to);
  const std::size_t mask = index_.size() - 1;
  std::size_t s = HashOfPieces(pieces) & mask;
  while (index_[s] != kNone) s = (s + 1) & mask;
  index_[s] = id;
  return true;
}

std::uint32_t FaceInvariantProof::Find(std::uint64_t pieces) const {
  const std::size_t mask = index_.size() - 1;
  for (std::size_t s = HashOfPieces(pieces) & mask;; s = (s + 1) & mask) {
    const std::uint32_t id = index_[s];
    if (id == kNone || layouts_[id].pieces == pieces) return id;
  }
}

bool FaceInvariantProof::GrowIndex() {
  const std::size_t size = 2 * index_.size();
  // Old and new table exist side by side during the move, so both count towards the limit and the
  // peak; the old one's bytes come off afterwards.
  if (!Take(size * sizeof(std::uint32_t))) return false;
  std::vector<std::uint32_t> bigger(size, kNone);
  for (std::uint32_t id = 0; id < layouts_.size(); ++id) {
    std::size_t s = HashOfPieces(layouts_[id].pieces) & (size - 1);
    while (bigger[s] != kNone) s = (s + 1) & (size - 1);
    bigger[s] = id;
  }
  bytes_ -= index_.size() * sizeof(std::uint32_t);
  index_.swap(bigger);
  return true;
}

void FaceInvariantProof::AddVector(std::uint64_t v) {
  const std::uint64_t reduced = Reduced(v);
  if (reduced == 0) return;
  // Reduced stops at a highest bit whose slot is empty, so no basis vector is overwritten. With
  // 0b0110 in slot 2, 0b0111 reduces to 0b0001 and goes into slot 0.
  basis_[63 - std::countl_zero(reduced)] = reduced;
  ++dimension_;
  spanning_.push_back(v);
  pending_.push_back(v);
}

bool FaceInvariantProof::AddRenumbering(const Renumbering& r) {
  const std::size_t count = static_cast<std::size_t>(pieceCount_);
  // The count is not 0 here: a layout without pieces has faces 0, which fails in Visit first.
  const std::size_t known = renumberings_.size() / count;
  std::size_t mask = renumberingIndex_.size() - 1;
  std::size_t s = HashOfRenumbering(r.data(), pieceCount_) & mask;
  for (; renumberingIndex_[s] != kNone; s = (s + 1) & mask) {
    if (std::memcmp(&renumberings_[renumberingIndex_[s] * count], r.data(), count) == 0)
      return true;
  }
  if (!Reserve(renumberings_, renumberings_.size() + count)) return false;
  renumberings_.insert(renumberings_.end(), r.begin(), r.begin() + pieceCount_);
  renumberingIndex_[s] = static_cast<std::uint32_t>(known);
  // Grown after the entry is in, so the rebuild runs up to and including `known`.
  if (2 * (known + 1) > renumberingIndex_.size()) {
    const std::size_t size = 2 * renumberingIndex_.size();
    if (!Take(size * sizeof(std::uint32_t))) return false;
    std::vector<std::uint32_t> bigger(size, kNone);
    for (std::uint32_t k = 0; k <= known; ++k) {
      std::size_t t = HashOfRenumbering(&renumberings_[k * count], pieceCount_) & (size - 1);
      while (bigger[t] != kNone) t = (t + 1) & (size - 1);
      bigger[t] = k;
    }
    bytes_ -= renumberingIndex_.size() * sizeof(std::uint32_t);
    renumberingIndex_.swap(bigger);
  }
  // W is closed under r once r of every vector that spans it is in it; the vectors added from
  // now on are renumbered by r in Close.
  for (std::size_t g = 0, n = spanning_.size(); g < n; ++g)
    AddVector(Renumbered(r.data(), spanning_[g]));
  return true;
}

// Ends because AddVector queues a vector only when it raises the dimension, which cannot pass the
// number of pieces.
void FaceInvariantProof::Close() {
  const std::size_t count = static_cast<std::size_t>(pieceCount_);
  while (!pending_.empty()) {
    const std::uint64_t w = pending_.back();
    pending_.pop_back();
    for (std::size_t k = 0; k < renumberings_.size(); k += count)
      AddVector(Renumbered(&renumberings_[k], w));
  }
}

// Gives 0 exactly when v lies in W. Each XOR clears the highest bit of v, so the loop ends.
std::uint64_t FaceInvariantProof::Reduced(std::uint64_t v) const {
  while (v != 0) {
    const std::uint64_t b = basis_[63 - std::countl_zero(v)];
    if (b == 0) return v;
    v ^= b;
  }
  return 0;
}

std::uint64_t FaceInvariantProof::Renumbered(const std::uint8_t* r, std::uint64_t v) const {
  std::uint64_t out = 0;
  for (; v != 0; v &= v - 1) out |= std::uint64_t{1} << r[std::countr_zero(v)];
  return out;
}

void FaceInvariantProof::Conclude() {
  // Every layout is tested again, as W may have grown since it was visited.
  const bool any = std::any_of(layouts_.begin(), layouts_.end(),
                               [this](const Layout& l) { return Reduced(l.faces) == 0; });
  state_ = any ? State::Failed : State::Proven;
}

void FaceInvariantProof::Release() {
  // Swapping with an empty vector gives the memory back, which clear() need not do. Advance calls
  // this only once the state is decided, so the empty layouts_ does not start the proof anew.
  std::vector<Layout>().swap(layouts_);
  std::vector<std::uint8_t>().swap(cells_);
  std::vector<std::uint32_t>().swap(index_);
  std::vector<std::uint8_t>().swap(renumberings_);
  std::vector<std::uint32_t>().swap(renumberingIndex_);
  bytes_ = 0;
}

// Called before the memory is allocated. Passing the limit ends the proof as Failed, so callers
// only have to return.
bool FaceInvariantProof::Take(std::uint64_t more) {
  if (bytes_ + more > limit_) {
    state_ = State::Failed;
    return false;
  }
  bytes_ += more;
  peakBytes_ = std::max(peakBytes_, bytes_);
  return true;
}

}  // namespace rirezur2::solver::detail
