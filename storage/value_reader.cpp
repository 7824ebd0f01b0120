#include "storage/value_reader.h"

#include <algorithm>
#include <limits>

namespace rirezur2 {

namespace {
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
}  // namespace

ValueReader::ValueReader(std::string_view bytes) : bytes_(bytes) {
  // A byte order mark that an editor may have put in front is not part of the first value.
  if (bytes_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
}

void ValueReader::SkipBlanks() {
  while (!AtEnd() && IsBlank(Peek())) ++pos_;
}

void ValueReader::ConsumeLineEnd() {
  if (AtEnd()) return;
  if (Peek() == '\r') {
    ++pos_;
    if (!AtEnd() && Peek() == '\n') ++pos_;
    ++line_;
  } else if (Peek() == '\n') {
    ++pos_;
    ++line_;
  }
}

void ValueReader::SkipBlanksAndLineEnds() {
  for (;;) {
    SkipBlanks();
    if (AtEnd() || !IsLineEnd(Peek())) return;
    ConsumeLineEnd();
  }
}

bool ValueReader::EndValue() {
  SkipBlanks();
  if (AtEnd()) return true;
  if (Peek() == ',') {
    ++pos_;
    return true;
  }
  if (IsLineEnd(Peek())) {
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
