#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace rirezur2 {

// A multi-dimensional array with fixed bounds, indexed from 0 like the game's own arrays:
// FixedArray<int32_t, 301, 7, 7> holds indexes (0..300, 0..6, 0..6). Every access is checked;
// an index outside the bounds throws std::out_of_range instead of touching memory that is not
// the array's. Game code never relies on the throw: it keeps its indexes in range, and the
// check only stops a fault from turning into a wild read or write.
template <class T, std::size_t... Dims>
class FixedArray {
  static_assert(sizeof...(Dims) >= 1, "at least one dimension");

 public:
  static constexpr std::size_t kSize = (Dims * ...);

  template <class... Index>
  T& operator()(Index... index) {
    return cells_[Offset(static_cast<std::int64_t>(index)...)];
  }
  template <class... Index>
  const T& operator()(Index... index) const {
    return cells_[Offset(static_cast<std::int64_t>(index)...)];
  }

  bool operator==(const FixedArray&) const = default;

 private:
  template <class... Index>
  static std::size_t Offset(Index... index) {
    static_assert(sizeof...(Index) == sizeof...(Dims), "one index per dimension");
    const std::int64_t idx[] = {index...};
    const std::size_t dims[] = {Dims...};
    std::size_t offset = 0;
    for (std::size_t d = 0; d < sizeof...(Dims); ++d) {
      if (idx[d] < 0 || idx[d] >= static_cast<std::int64_t>(dims[d])) [[unlikely]]
        OutOfRange(idx[d], dims[d]);
      offset = offset * dims[d] + static_cast<std::size_t>(idx[d]);
    }
    return offset;
  }
  // Out of line, so that the check stays small enough to be inlined at every access.
  [[noreturn, gnu::noinline, gnu::cold]] static void OutOfRange(std::int64_t index,
                                                                std::size_t dim) {
    throw std::out_of_range("index " + std::to_string(index) + " outside 0.." +
                            std::to_string(dim - 1));
  }

  std::array<T, kSize> cells_{};
};

}  // namespace rirezur2
