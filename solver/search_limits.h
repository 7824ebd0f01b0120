#pragma once

// What both searches obey besides their answer: the caller's cancel and the memory limit.

#include <atomic>
#include <cstdint>

#include "solver/solver.h"

namespace rirezur2::solver::detail {

// Thrown out of a search when Options::cancel is set; the search is dropped.
struct CancelledSearch {};

inline void StopIfCancelled(const Options& options) {
  if (options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed))
    throw CancelledSearch{};
}

inline std::uint64_t MemoryLimitOf(const Options& options) {
  return options.memoryLimit != 0 ? options.memoryLimit : DefaultMemoryLimit();
}

}  // namespace rirezur2::solver::detail
