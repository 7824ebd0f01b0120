#include "storage/value_reader.h"

#include <algorithm>
#include <limits>

namespace rirezur2 {

namespace {
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
}  // namespace

ValueReader::ValueReader(std::string_view bytes) : bytes_(bytes) {
  // A byte order mark that an editor may have put in front is not part of the first value.
  if (bytes_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
}

// One pass over blanks and line ends, with the position and the line count held in locals: this
// runs before every value, and the player's records hold tens of thousands of values.
void ValueReader::SkipBlanksAndLineEnds() {
  const char* const data = bytes_.data();
  const std::size_t size = bytes_.size();
  std::size_t pos = pos_;
  int line = line_;
  while (pos < size) {
    const char c = data[pos];
    if (IsBlank(c)) {
      ++pos;
    } else if (c == '\n') {
      ++pos;
      ++line;
    } else if (c == '\r') {
      ++pos;
      if (pos < size && data[pos] == '\n') ++pos;
      ++line;
    } else {
      break;
    }
  }
  pos_ = pos;
  line_ = line;
}

bool ValueReader::EndValue() {
  SkipBlanks();
  if (AtEnd()) return true;
  const char c = Peek();
  if (c == ',') {
    ++pos_;
    return true;
  }
  if (IsLineEnd(c)) {
    ConsumeLineEnd();
    return true;
  }
  return false;
}

ReadStatus ValueReader::ReadNumber(std::int32_t& value) {
  SkipBlanksAndLineEnds();
  valueLine_ = line_;
  if (AtEnd()) return ReadStatus::EndOfFile;

  bool negative = false;
  if (Peek() == '-' || Peek() == '+') {
    negative = Peek() == '-';
    ++pos_;
  }
  if (AtEnd() || !IsDigit(Peek())) return ReadStatus::NotANumber;

  // Accumulate as a negative magnitude so that -2147483648 fits.
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  std::int64_t magnitude = 0;
  while (!AtEnd() && IsDigit(Peek())) {
    magnitude = magnitude * 10 - (Peek() - '0');
    if (magnitude < kMin) return ReadStatus::NotANumber;
    ++pos_;
  }
  if (!negative && magnitude == kMin) return ReadStatus::NotANumber;
  if (!EndValue()) return ReadStatus::NotANumber;
  value = static_cast<std::int32_t>(negative ? magnitude : -magnitude);
  return ReadStatus::Ok;
}

ReadStatus ValueReader::ReadString(std::string_view& value) {
  SkipBlanksAndLineEnds();
  valueLine_ = line_;
  if (AtEnd()) return ReadStatus::EndOfFile;

  if (Peek() == '"') {
    const std::size_t close = bytes_.find('"', pos_ + 1);
    if (close == std::string_view::npos) return ReadStatus::EndOfFile;
    value = bytes_.substr(pos_ + 1, close - pos_ - 1);
    // A string over several lines is rare; the test for one is a single search.
    if (value.find('\n') != std::string_view::npos)
      line_ += static_cast<int>(std::count(value.begin(), value.end(), '\n'));
    pos_ = close + 1;
    return EndValue() ? ReadStatus::Ok : ReadStatus::BadString;
  }

  const std::size_t start = pos_;
  while (!AtEnd() && Peek() != ',' && !IsLineEnd(Peek())) ++pos_;
  std::size_t end = pos_;
  while (end > start && IsBlank(bytes_[end - 1])) --end;
  if (bytes_.substr(start, end - start).find('"') != std::string_view::npos)
    return ReadStatus::StrayQuote;
  value = bytes_.substr(start, end - start);
  EndValue();
  return ReadStatus::Ok;
}

}  // namespace rirezur2
