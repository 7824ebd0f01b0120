#pragma once

// One move text of the players' solutions, the records' most numerous values: 300 stages of 100
// texts each, kept all the time. A move text is short ("A-CE"), so the object holds a text of up
// to 15 bytes within its own 16 bytes, half a std::string, and only a longer one on the heap.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace rirezur2 {

class SolutionText {
 public:
  static constexpr std::size_t kInlineBytes = 15;

  SolutionText() = default;
  explicit SolutionText(std::string_view text) { Assign(text); }
  SolutionText(const SolutionText& other) { Assign(other.view()); }
  SolutionText(SolutionText&& other) noexcept { Take(other); }
  ~SolutionText() { Release(); }

  SolutionText& operator=(const SolutionText& other) {
    if (this != &other) *this = other.view();
    return *this;
  }
  SolutionText& operator=(SolutionText&& other) noexcept {
    if (this != &other) {
      Release();
      Take(other);
    }
    return *this;
  }
  SolutionText& operator=(std::string_view text) {
    // A short text over a short text, the loader's case, goes straight into the bytes; memmove,
    // as the text may be this object's own.
    if (!OnHeap() && text.size() <= kInlineBytes) {
      std::memmove(bytes_, text.data(), text.size());
      bytes_[kTag] = static_cast<unsigned char>(text.size());
      return *this;
    }
    // The text may lie in this object's own block: it is copied before the block goes.
    SolutionText copy(text);
    return *this = std::move(copy);
  }

  void clear() { *this = SolutionText(); }
  bool empty() const { return size() == 0; }
  std::size_t size() const { return OnHeap() ? HeapSize() : bytes_[kTag]; }
  std::string_view view() const {
    return OnHeap() ? std::string_view(HeapBlock() + sizeof(std::size_t), HeapSize())
                    : std::string_view(reinterpret_cast<const char*>(bytes_), bytes_[kTag]);
  }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }

  friend bool operator==(const SolutionText& a, const SolutionText& b) {
    return a.view() == b.view();
  }
  friend bool operator==(const SolutionText& a, std::string_view b) { return a.view() == b; }
  // For the tests' messages; any stream that takes a string_view.
  template <class Stream>
  friend Stream& operator<<(Stream& out, const SolutionText& text) {
    out << text.view();
    return out;
  }

 private:
  // bytes_[kTag] is the size of a text held inline, in bytes_[0..size); kOnHeap says that
  // bytes_[0..8) hold a pointer to a block of the size (a std::size_t) followed by the text.
  static constexpr std::size_t kTag = kInlineBytes;
  static constexpr unsigned char kOnHeap = 0xFF;

  bool OnHeap() const { return bytes_[kTag] == kOnHeap; }
  char* HeapBlock() const {
    char* block = nullptr;
    std::memcpy(&block, bytes_, sizeof block);
    return block;
  }
  std::size_t HeapSize() const {
    std::size_t size = 0;
    std::memcpy(&size, HeapBlock(), sizeof size);
    return size;
  }

  // Only on an object that holds nothing on the heap.
  void Assign(std::string_view text) {
    if (text.size() <= kInlineBytes) {
      std::memcpy(bytes_, text.data(), text.size());
      bytes_[kTag] = static_cast<unsigned char>(text.size());
      return;
    }
    char* block = static_cast<char*>(::operator new(sizeof(std::size_t) + text.size()));
    const std::size_t size = text.size();
    std::memcpy(block, &size, sizeof size);
    std::memcpy(block + sizeof size, text.data(), size);
    std::memcpy(bytes_, &block, sizeof block);
    bytes_[kTag] = kOnHeap;
  }
  // Only on an object that holds nothing on the heap; `other` is left empty.
  void Take(SolutionText& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.bytes_[kTag] = 0;
  }
  void Release() noexcept {
    if (OnHeap()) ::operator delete(HeapBlock());
    bytes_[kTag] = 0;
  }

  alignas(8) unsigned char bytes_[kInlineBytes + 1] = {};
};

static_assert(sizeof(SolutionText) == 16);

}  // namespace rirezur2
