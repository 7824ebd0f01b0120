#pragma once

// Reads a data file as a sequence of values, not of lines. A comma or a line end ends a value;
// blanks (spaces and tabs) and empty lines before a value are skipped, and blanks after it too.
// A number is an optional sign and decimal digits that fit a 32-bit signed integer. A string is
// the text between two double quotes, taken as it stands; a string without quotes, which the game
// never writes, runs up to the next comma or line end and may not hold a double quote: written
// back between quotes it would read as a shorter string and a stray quote. A line end is CR LF,
// or a lone CR or LF.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rirezur2 {

enum class ReadStatus {
  Ok,
  EndOfFile,   // the file ended before the value
  NotANumber,  // a number was expected and something else stands there
  BadString,   // a quoted string is followed by something other than a separator
  StrayQuote,  // a string without quotes holds a double quote
};

class ValueReader {
 public:
  explicit ValueReader(std::string_view bytes);

  ReadStatus ReadNumber(std::int32_t& value);
  // The string as it stands in the bytes the reader was given, without its quotes.
  ReadStatus ReadString(std::string_view& value);

  // The line (from 1) on which the last value read, or attempted, begins.
  int Line() const { return valueLine_; }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t'; }
  static bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
  bool AtEnd() const { return pos_ >= bytes_.size(); }
  char Peek() const { return bytes_[pos_]; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(Peek())) ++pos_;
  }
  void SkipBlanksAndLineEnds();
  // After a value: blanks, then a comma, a line end or the end of the file. False otherwise.
  bool EndValue();
  // One line end at the position, CR LF or a lone CR or LF, if there is one.
  void ConsumeLineEnd() {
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

  std::string_view bytes_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int valueLine_ = 1;
};

}  // namespace rirezur2
