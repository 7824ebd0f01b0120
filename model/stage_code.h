#pragma once

// The stage code: a short text that names one stage, its mode, its level and its 36 cell codes, so
// that players can pass a stage on by copy and paste through chat programs, mail and web forms.
//
// A code is 22 characters of Crockford's base 32 (the digits and the capital letters without I,
// L, O and U), read in either case:
//
//   RZ        two letters that mark a stage code
//   1         the version of the form; a later form keeps the marker and the check at its end
//   16 chars  80 bits, the first bit of each character its highest: the mode (0 normal, 1
//             variant), the level less one in 3 bits (0..4), the 36 cell codes in cell-index
//             order, 2 bits each (0 no square, 1 empty, 2 belly-up, 3 shell-up), then 4 bits of 0
//   3 chars   the check: CRC-15 (the CAN bus's polynomial 0x4599, starting at 0) of the 5-bit
//             values of all the characters before it, marker and version included
//
// The check's polynomial has a Hamming distance of 6 over codes of this length, so every change
// of one character (at most 5 bits of one value), and every swap of two neighbours (a burst of at
// most 10 bits), is caught; a cut or lengthened code is caught by its length. Whatever the reader
// takes writes back to the same code: a code whose unused bits are not 0, or whose level is
// outside 1..5, is refused as damaged.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/kept_data.h"
#include "model/model.h"

namespace rirezur2 {

// A stage as a code names it, or as a stage set file holds it.
struct CodedStage {
  std::int32_t mode = kNormalMode;
  // 1..5 in a code; a stage set file may hold any level, which a code writes as the nearest of
  // those.
  std::int32_t level = 1;
  std::array<std::int32_t, kCellCount> cells{};  // 0..3, in cell-index order
  friend bool operator==(const CodedStage&, const CodedStage&) = default;
};

// Why a text is not read as a stage code.
enum class StageCodeFault {
  NotACode,        // not the marker RZ, or a character that no code holds (a blank inside one)
  Damaged,         // the marker, but cut, lengthened, or the check or the fields do not hold
  UnknownVersion,  // a whole code of a form that this game does not know
  OtherMode,       // a whole code, of the other mode than the one asked for
};

struct StageCodeReading {
  std::optional<StageCodeFault> fault;  // nothing when the code was read
  CodedStage stage;                     // the stage, when there is no fault
};

namespace stage_code {

inline constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
inline constexpr std::string_view kMarker = "RZ";
inline constexpr char kVersion = '1';
inline constexpr std::size_t kLength = 22;
inline constexpr std::size_t kCheckLength = 3;
// Longer texts are no code of any form.
inline constexpr std::size_t kMaxLength = 64;

// The 5-bit value of a character, in either case; -1 for one that no code holds.
constexpr int ValueOf(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const std::size_t at = kAlphabet.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The CRC-15 of the values of `text` (all of them characters of kAlphabet), five bits each, the
// highest first.
constexpr std::uint32_t CheckOf(std::string_view text) {
  std::uint32_t crc = 0;
  for (const char c : text) {
    const auto value = static_cast<std::uint32_t>(ValueOf(c));
    for (int bit = 4; bit >= 0; --bit) {
      const std::uint32_t next = ((value >> bit) & 1U) ^ ((crc >> 14) & 1U);
      crc = (crc << 1) & 0x7FFFU;
      if (next != 0) crc ^= 0x4599U;
    }
  }
  return crc;
}

// The check's three characters.
inline std::string CheckText(std::string_view text) {
  const std::uint32_t crc = CheckOf(text);
  std::string out;
  for (int shift = 10; shift >= 0; shift -= 5) out += kAlphabet[(crc >> shift) & 31U];
  return out;
}

// The payload's bits, written and read the highest first, five to a character.
class Bits {
 public:
  void Put(std::uint32_t value, int count) {
    for (int bit = count - 1; bit >= 0; --bit) bits_[size_++] = ((value >> bit) & 1U) != 0;
  }
  std::uint32_t Take(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 1 | (bits_[next_++] ? 1U : 0U);
    return value;
  }
  std::string Text() const {
    std::string out;
    for (std::size_t i = 0; i + 5 <= size_; i += 5) {
      unsigned value = 0;
      for (std::size_t b = i; b < i + 5; ++b) value = value << 1 | (bits_[b] ? 1U : 0U);
      out += kAlphabet[value];
    }
    return out;
  }
  static constexpr std::size_t kPayloadBits = 80;

 private:
  std::array<bool, kPayloadBits> bits_{};
  std::size_t size_ = 0;
  std::size_t next_ = 0;
};

}  // namespace stage_code

// The code of a stage: its level clamped into 1..5, a cell code outside 0..3 written as no
// square (the readers never keep one), a mode other than the variant as the normal one.
inline std::string WriteStageCode(const CodedStage& stage) {
  using namespace stage_code;
  Bits bits;
  bits.Put(stage.mode == kVariantMode ? 1 : 0, 1);
  bits.Put(static_cast<std::uint32_t>(std::clamp<std::int32_t>(stage.level, 1, 5) - 1), 3);
  for (const std::int32_t code : stage.cells)
    bits.Put(code >= CellNone && code <= CellShellUp ? static_cast<std::uint32_t>(code) : 0, 2);
  bits.Put(0, 4);
  std::string code = std::string(kMarker) + kVersion + bits.Text();
  return code + CheckText(code);
}

// Reads a code as it stands: no blanks around it (TrimCodeText takes them off), either case.
inline StageCodeReading ReadStageCode(std::string_view text) {
  using namespace stage_code;
  StageCodeReading reading;
  reading.fault = StageCodeFault::NotACode;
  if (text.size() < kMarker.size() || text.size() > kMaxLength) return reading;
  std::string upper;
  for (const char c : text) {
    if (ValueOf(c) < 0) return reading;
    upper += kAlphabet[static_cast<std::size_t>(ValueOf(c))];
  }
  if (upper.compare(0, kMarker.size(), kMarker) != 0) return reading;
  reading.fault = StageCodeFault::Damaged;
  const std::size_t body = upper.size() > kCheckLength ? upper.size() - kCheckLength : 0;
  const bool checked = body > kMarker.size() &&
                       CheckText(std::string_view(upper).substr(0, body)) == upper.substr(body);
  if (upper.size() > kMarker.size() && upper[kMarker.size()] != kVersion) {
    // A later form keeps the marker, the version and the check at its end.
    if (checked) reading.fault = StageCodeFault::UnknownVersion;
    return reading;
  }
  if (upper.size() != kLength || !checked) return reading;
  Bits bits;
  for (std::size_t i = kMarker.size() + 1; i < body; ++i)
    bits.Put(static_cast<std::uint32_t>(ValueOf(upper[i])), 5);
  CodedStage& stage = reading.stage;
  stage.mode = bits.Take(1) == 1 ? kVariantMode : kNormalMode;
  stage.level = static_cast<std::int32_t>(bits.Take(3)) + 1;
  for (std::int32_t& code : stage.cells) code = static_cast<std::int32_t>(bits.Take(2));
  if (stage.level > 5 || bits.Take(4) != 0) return reading;
  reading.fault.reset();
  return reading;
}

// The same, for a stage of `mode` only: a code of the other mode is refused as OtherMode.
inline StageCodeReading ReadStageCode(std::string_view text, std::int32_t mode) {
  StageCodeReading reading = ReadStageCode(text);
  if (!reading.fault && reading.stage.mode != mode) reading.fault = StageCodeFault::OtherMode;
  return reading;
}

// A pasted text without the blanks and line breaks around it: ASCII white space, the
// ideographic space U+3000 and the no-break space U+00A0 (in UTF-8). What lies inside stays.
inline std::string_view TrimCodeText(std::string_view text) {
  const auto blankAt = [](std::string_view t, std::size_t i) -> std::size_t {
    const char c = t[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') return 1;
    if (t.substr(i, 3) == "\xE3\x80\x80") return 3;
    if (t.substr(i, 2) == "\xC2\xA0") return 2;
    return 0;
  };
  const auto blankBefore = [&](std::string_view t) -> std::size_t {
    const std::size_t n = t.size();
    if (n >= 1 && blankAt(t, n - 1) == 1) return 1;
    if (n >= 3 && t.substr(n - 3) == "\xE3\x80\x80") return 3;
    if (n >= 2 && t.substr(n - 2) == "\xC2\xA0") return 2;
    return 0;
  };
  while (!text.empty()) {
    const std::size_t n = blankAt(text, 0);
    if (n == 0) break;
    text.remove_prefix(n);
  }
  while (!text.empty()) {
    const std::size_t n = blankBefore(text);
    if (n == 0) break;
    text.remove_suffix(n);
  }
  return text;
}

// The stage in `slot` of the kept data, as a stage of `mode`.
inline CodedStage CodedStageOfSlot(const KeptData& data, std::int32_t slot, std::int32_t mode) {
  CodedStage stage;
  stage.mode = mode;
  stage.level = data.StageLevel(slot);
  for (int k = 0; k < kCellCount; ++k)
    stage.cells[static_cast<std::size_t>(k)] = data.StageCells(slot, ColumnOf(k), RowOf(k));
  return stage;
}

// Writes a stage's cells and level into `slot` of the kept data.
inline void PutCodedStage(KeptData& data, std::int32_t slot, const CodedStage& stage) {
  for (int k = 0; k < kCellCount; ++k)
    data.StageCells(slot, ColumnOf(k), RowOf(k)) = stage.cells[static_cast<std::size_t>(k)];
  data.StageLevel(slot) = stage.level;
}

}  // namespace rirezur2
