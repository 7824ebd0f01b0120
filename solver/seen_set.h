#pragma once

// The set of every board seen between moves, with its layer and value (packed_board.h).
//
// It is cut into 32 parts by the top bits of the boards' hashes, each an open-addressing table
// with linear probing under a lock of its own, so that threads add boards to different parts at
// once. A part grows by half when it is 85 % full, and a small one doubles, so that it is 57 to
// 85 % full; the parts are of staggered sizes, so the set as a whole is about 70 % full: a board
// takes about 1.4 slots, 11 bytes in one word. Linear probing that full would be slow for look-ups
// at random, but the look-ups come in the order of the slots (below), so a long run of full slots
// costs little more than the first.
//
// Boards on their way into a part past the nearest caches wait beside it until there are a
// thirty-second as many as it has slots, and then go in together, in the order of their home slots:
// the look-ups then sweep the table from one end to the other instead of each waiting for memory at
// random, which is what a set far larger than the caches otherwise spends most of its time on.
//
// The boards that a layer adds to a part are also listed as they come, while they are few (a
// thirty-second of the part's slots), so that a small layer is read from its lists instead of
// from the whole table: the last layers of a proof of unsolvability are small, and many.
//
// What the set holds does not depend on the order of the additions: a board is in it or not, its
// layer is that of its first addition, and its value is the least added within that layer. Nor
// does the memory it takes: a part's size follows from the number of boards in it. So a memory
// limit stops a layer or lets it through the same way whatever the number of threads: each part
// only grows, and the growth that would pass the limit is refused.
//
// For the search within the jumps left the set keeps, instead, every layer in which a board came
// with fewer jumps than in all the layers before (KeepFewerJumps): one entry for each, all of them
// in the probe run of the board's key. Those are again what they are whatever the order: an entry
// of a layer is made by the least value added in it, and whether it is made depends only on the
// entries of the layers before, which are done with.

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "solver/packed_board.h"
#include "solver/system.h"

namespace rirezur2::solver::detail {

template <class Layout>
class SeenSet {
 public:
  using Entry = typename Layout::Entry;
  using Key = typename Layout::Key;
  static constexpr int kPartBits = 5;
  static constexpr std::size_t kParts = std::size_t{1} << kPartBits;

  // A board on its way into the set, with its value.
  struct Pending {
    Key key;
    std::uint64_t hash;  // Layout::HashOf(key)
    unsigned value;
  };

  // How a board already kept in an earlier layer is taken when it comes again.
  enum class Keep {
    FirstLayer,      // it stays where it is: a board has one entry, in the layer first reaching it
    KeepFewerJumps,  // it is kept in this layer too if it comes with fewer jumps than in every
                     // earlier one (the jumps are a value's bits from 6 up, as packed_board.h has)
  };

  explicit SeenSet(std::uint64_t memoryLimit, Keep keep = Keep::FirstLayer)
      : limit_(memoryLimit), keep_(keep) {
    // The parts start at sizes a little apart (16 to 23 slots) and stay apart as they grow, so
    // that they do not all grow at once: the set's memory then follows the number of boards
    // closely instead of jumping by half at a time.
    for (std::size_t i = 0; i < kParts; ++i) {
      parts_[i].Allocate(kFirstSlots + i / 4);
      bytes_ += BytesOf(kFirstSlots + i / 4);
    }
  }

  static std::size_t PartOf(std::uint64_t hash) {
    return static_cast<std::size_t>(hash >> (64 - kPartBits));
  }
  // The memory the parts' tables and the boards waiting beside them take.
  std::uint64_t bytes() const { return bytes_.load(std::memory_order_relaxed); }

  // Adds the boards of `batch`, all of part `part`, to layer `layer`, and empties it: once added,
  // a new board joins the layer, a board of that layer keeps the lesser value, a board of an
  // earlier layer stays as it is (or joins this layer too, as Keep says). The boards may wait
  // beside the part until Drain; `added` is told the new boards added now. False when the part
  // would have to grow past the memory limit (the set is then to be dropped). Takes the part's
  // lock; with `wait` false, it leaves `batch` as it is when another thread holds it. `scratch` is
  // the caller's own.
  bool AddBatch(std::size_t part, std::vector<Pending>& batch, unsigned layer, std::uint64_t& added,
                bool wait, std::vector<Pending>& scratch) {
    Part& p = parts_[part];
    std::unique_lock<std::mutex> lock(p.mutex, std::defer_lock);
    if (wait) {
      lock.lock();
    } else if (!lock.try_lock()) {
      return true;
    }
    if (p.capacity < kSortFrom && p.waitingCount == 0) {
      // A small table is in the cache: the boards go in as they come.
      const bool room = AddAll(p, batch.data(), batch.size(), layer, added);
      batch.clear();
      return room;
    }
    for (const Pending& b : batch) {
      if (p.waitingCount == p.waitingRoom && !AddWaiting(p, layer, added, scratch)) return false;
      p.waiting[p.waitingCount++] = b;
    }
    batch.clear();
    return true;
  }

  // Adds the boards waiting beside part `part`.
  bool Drain(std::size_t part, unsigned layer, std::uint64_t& added,
             std::vector<Pending>& scratch) {
    Part& p = parts_[part];
    const std::lock_guard<std::mutex> lock(p.mutex);
    return AddWaiting(p, layer, added, scratch);
  }

  // The entries of one layer in one part, copied out.
  struct Entries {
    ZeroedBlock block;
    const Entry* data = nullptr;
    std::size_t size = 0;
  };
  Entries Collect(std::size_t part, unsigned layer) {
    Part& p = parts_[part];
    const std::lock_guard<std::mutex> lock(p.mutex);
    Entries out;
    const Newest& newest = p.newest[layer & 1];
    if (newest.layer == layer && newest.listed) {
      // A small layer is found from its list, without reading the whole table.
      out.size = newest.keys.size();
      out.block = ZeroedBlock(out.size * sizeof(Entry));
      auto* data = static_cast<Entry*>(out.block.data());
      out.data = data;
      for (const Key& key : newest.keys) *data++ = *FindIn(p, key, Layout::HashOf(key), layer);
      return out;
    }
    const auto inLayer = [layer](const Entry& e) {
      return !Layout::IsEmpty(e) && Layout::LayerOf(e) == layer;
    };
    out.size = static_cast<std::size_t>(std::count_if(p.slots, p.slots + p.capacity, inLayer));
    out.block = ZeroedBlock(out.size * sizeof(Entry));
    out.data = static_cast<Entry*>(out.block.data());
    std::copy_if(p.slots, p.slots + p.capacity, static_cast<Entry*>(out.block.data()), inLayer);
    return out;
  }

  // Before the first board of layer `layer` is added: its boards are listed as they come, for as
  // long as they are few, in place of those of the layer two before, which is done with.
  void StartLayer(unsigned layer) {
    for (Part& p : parts_) {
      const std::lock_guard<std::mutex> lock(p.mutex);
      Newest& newest = p.newest[layer & 1];
      newest.layer = layer;
      newest.listed = true;
      newest.keys.clear();
    }
  }

  // The entry of a board in layer `layer`, or none; only while no thread adds.
  const Entry* Find(const Key& key, unsigned layer) const {
    const std::uint64_t hash = Layout::HashOf(key);
    return FindIn(parts_[PartOf(hash)], key, hash, layer);
  }

 private:
  static constexpr std::size_t kFirstSlots = 16;
  static constexpr std::size_t kLeastWaiting = 256;
  // From this many slots (256 KiB in one word) a part's table is past the nearest caches, and the
  // boards that go into it wait to go in sorted.
  static constexpr std::size_t kSortFrom = std::size_t{1} << 15;
  static std::size_t WaitingRoomOf(std::size_t capacity) {
    return std::max(kLeastWaiting, capacity / 32);
  }
  // A layer's list in a part holds at most this many boards; a layer with more is read out of
  // the table.
  static std::size_t ListRoomOf(std::size_t capacity) { return capacity / 32 + 64; }
  static std::uint64_t BytesOf(std::size_t capacity) {
    return capacity * sizeof(Entry) + WaitingRoomOf(capacity) * sizeof(Pending) +
           2 * ListRoomOf(capacity) * sizeof(Key);
  }

  // The boards that one layer added to a part, while they are few.
  struct Newest {
    unsigned layer = ~0u;
    bool listed = false;  // false once they were too many to list
    std::vector<Key> keys;
  };

  struct Part {
    std::mutex mutex;
    Newest newest[2];  // by the layer's parity: the layer being added and the one before
    ZeroedBlock block;
    Entry* slots = nullptr;
    std::size_t capacity = 0;
    std::size_t count = 0;
    ZeroedBlock waitingBlock;
    Pending* waiting = nullptr;
    std::size_t waitingCount = 0;
    std::size_t waitingRoom = 0;

    // A table of `slotCount` empty slots, and room for the boards waiting beside it (none may
    // be waiting).
    void Allocate(std::size_t slotCount) {
      block = ZeroedBlock(slotCount * sizeof(Entry));
      slots = static_cast<Entry*>(block.data());
      capacity = slotCount;
      waitingRoom = WaitingRoomOf(capacity);
      waitingBlock = ZeroedBlock(waitingRoom * sizeof(Pending));
      waiting = static_cast<Pending*>(waitingBlock.data());
    }
    // The bits below the part's pick the home, scaled to the capacity.
    std::size_t HomeOf(std::uint64_t hash) const {
      return static_cast<std::size_t>(
          (static_cast<unsigned __int128>(hash << kPartBits) * capacity) >> 64);
    }
  };

  // Adds the waiting boards in the order of their homes (a counting sort on the top bits of the
  // home), so that the look-ups go through the table in order.
  bool AddWaiting(Part& p, unsigned layer, std::uint64_t& added, std::vector<Pending>& scratch) {
    const std::size_t n = p.waitingCount;
    if (n == 0) return true;
    const int bits = std::min(12, std::max(0, static_cast<int>(std::bit_width(n)) - 3));
    const auto bucketOf = [&](const Pending& b) {
      return bits == 0 ? std::size_t{0}
                       : static_cast<std::size_t>((b.hash << kPartBits) >> (64 - bits));
    };
    std::array<std::uint32_t, (1u << 12) + 1> starts{};
    for (std::size_t i = 0; i < n; ++i) ++starts[bucketOf(p.waiting[i]) + 1];
    for (std::size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
    scratch.resize(n);
    for (std::size_t i = 0; i < n; ++i) scratch[starts[bucketOf(p.waiting[i])]++] = p.waiting[i];
    p.waitingCount = 0;
    return AddAll(p, scratch.data(), n, layer, added);
  }

  bool AddAll(Part& p, const Pending* boards, std::size_t n, unsigned layer, std::uint64_t& added) {
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < n; ++i) {
      if (i + kAhead < n) __builtin_prefetch(&p.slots[p.HomeOf(boards[i + kAhead].hash)], 1);
      if (20 * (p.count + 1) > 17 * p.capacity && !Grow(p)) return false;
      const Pending& b = boards[i];
      for (std::size_t s = p.HomeOf(b.hash);; s = s + 1 == p.capacity ? 0 : s + 1) {
        Entry& e = p.slots[s];
        if (Layout::IsEmpty(e)) {
          e = Layout::Make(b.key, layer, b.value);
          ++p.count;
          ++added;
          AddToNewest(p, b.key, layer);
          break;
        }
        if (!Layout::HasKey(e, b.key)) continue;
        if (Layout::LayerOf(e) == layer) {
          if (b.value < Layout::ValueOf(e)) Layout::SetValue(e, b.value);
          break;
        }
        // An earlier layer's entry: with one entry a board, or one of no more jumps, it stays
        // as it is; else the board is looked for on, in this layer or as new in it.
        if (keep_ == Keep::FirstLayer || (Layout::ValueOf(e) >> 6) <= (b.value >> 6)) break;
      }
    }
    return true;
  }

  // Lists a board new in layer `layer`, while the layer's boards in the part are few.
  static void AddToNewest(Part& p, const Key& key, unsigned layer) {
    Newest& newest = p.newest[layer & 1];
    if (!newest.listed || newest.layer != layer) return;
    if (newest.keys.size() < ListRoomOf(p.capacity)) {
      newest.keys.push_back(key);
      return;
    }
    newest.listed = false;
    std::vector<Key>().swap(newest.keys);
  }

  static const Entry* FindIn(const Part& p, const Key& key, std::uint64_t hash, unsigned layer) {
    for (std::size_t s = p.HomeOf(hash);; s = s + 1 == p.capacity ? 0 : s + 1) {
      const Entry& e = p.slots[s];
      if (Layout::IsEmpty(e)) return nullptr;
      if (Layout::HasKey(e, key) && Layout::LayerOf(e) == layer) return &e;
    }
  }

  bool Grow(Part& p) {
    // Small tables double, which costs little memory and spares many copies; large ones grow by
    // half.
    const std::size_t capacity =
        p.capacity < kSortFrom ? 2 * p.capacity : (p.capacity + p.capacity / 2 + 7) / 8 * 8;
    const std::uint64_t more = BytesOf(capacity) - BytesOf(p.capacity);
    std::uint64_t now = bytes_.load();
    do {
      if (now + more > limit_) return false;
    } while (!bytes_.compare_exchange_weak(now, now + more));
    Part bigger;
    bigger.Allocate(capacity);
    for (std::size_t s = 0; s < p.capacity; ++s) {
      const Entry& e = p.slots[s];
      if (Layout::IsEmpty(e)) continue;
      std::size_t t = bigger.HomeOf(Layout::HashOf(Layout::KeyOfEntry(e)));
      while (!Layout::IsEmpty(bigger.slots[t])) t = t + 1 == capacity ? 0 : t + 1;
      bigger.slots[t] = e;
    }
    p.block = std::move(bigger.block);
    p.slots = bigger.slots;
    p.capacity = capacity;
    p.waitingBlock = std::move(bigger.waitingBlock);
    p.waiting = bigger.waiting;
    p.waitingRoom = bigger.waitingRoom;
    return true;
  }

  const std::uint64_t limit_;
  const Keep keep_;
  std::atomic<std::uint64_t> bytes_{0};
  Part parts_[kParts];
};

}  // namespace rirezur2::solver::detail
