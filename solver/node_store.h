#pragma once

// The boards between moves with how they were reached.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "solver/packed_board.h"
#include "solver/solver.h"

namespace rirezur2::solver::detail {

struct Node {
  Board board;
  std::uint32_t parent = 0;  // the node of the layer before, whose chain reached this board
  std::uint16_t jumps = 0;   // the fewest jumps of a path with this layer's number of moves
  std::uint8_t landed = 0;   // the cell where that chain's piece landed (kNoBit for the start)
};

// 16 bytes a node, in chunks that never move: growing never copies what is there, and memory is
// touched only as it is filled.
//
// Threads read the nodes of one layer while the next one is stored: the table of chunks is made
// at its full size up front, so that adding a chunk never moves it.
class NodeStore {
 public:
  NodeStore() : chunks_(kMostChunks) {}
  std::size_t size() const { return size_; }
  // The memory the chunks hold now, and would hold after one more node.
  std::uint64_t bytes() const { return chunkCount_ * kChunkSize * sizeof(Packed); }
  std::uint64_t bytesAfterPush() const {
    return ((size_ >> kChunkBits) + 1) * kChunkSize * sizeof(Packed);
  }
  Node operator[](std::size_t i) const {
    const Packed& p = chunks_[i >> kChunkBits][i & kChunkMask];
    Node node;
    node.board = Unpack(p.board, p.rest);
    node.jumps = static_cast<std::uint16_t>(p.rest >> 8);
    node.landed = static_cast<std::uint8_t>(p.rest >> 24);
    node.parent = static_cast<std::uint32_t>(p.rest >> 32);
    return node;
  }
  void push_back(const Node& node) {
    if ((size_ >> kChunkBits) == chunkCount_) {
      if (chunkCount_ == kMostChunks) throw std::length_error("solver: too many nodes");
      chunks_[chunkCount_++] = std::make_unique_for_overwrite<Packed[]>(kChunkSize);
    }
    chunks_[size_ >> kChunkBits][size_ & kChunkMask] = PackNode(node);
    ++size_;
  }
  void set(std::size_t i, const Node& node) {
    chunks_[i >> kChunkBits][i & kChunkMask] = PackNode(node);
  }

 private:
  static constexpr std::size_t kChunkBits = 18;
  static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;
  static constexpr std::size_t kChunkMask = kChunkSize - 1;
  static constexpr std::size_t kMostChunks = (std::size_t{1} << 32) >> kChunkBits;
  struct Packed {
    std::uint64_t board;  // PackedBoard::low
    std::uint64_t rest;   // PackedBoard::high | jumps << 8 | landed << 24 | parent << 32
  };
  static Packed PackNode(const Node& n) {
    const PackedBoard b = Pack(n.board);
    return {b.low, b.high | static_cast<std::uint64_t>(n.jumps) << 8 |
                       static_cast<std::uint64_t>(n.landed) << 24 |
                       static_cast<std::uint64_t>(n.parent) << 32};
  }
  std::vector<std::unique_ptr<Packed[]>> chunks_;
  std::size_t chunkCount_ = 0;
  std::size_t size_ = 0;
};

}  // namespace rirezur2::solver::detail
