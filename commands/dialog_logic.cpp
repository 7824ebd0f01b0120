#include "commands/dialog_logic.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "model/number_text.h"

namespace rirezur2 {

double RoundHalfEven(double value) {
  // std::rint rounds in the current rounding mode, which is to-nearest with ties to even unless a
  // program changes it; do the tie rule by hand so nothing depends on that.
  const double floor = std::floor(value);
  const double fraction = value - floor;
  if (fraction < 0.5) return floor;
  if (fraction > 0.5) return floor + 1;
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

DialogOrigin PlaceDialog(const WindowPlace& form1) {
  const auto w = static_cast<std::int64_t>(RoundHalfEven(form1.width));
  const auto h = static_cast<std::int64_t>(RoundHalfEven(form1.height));
  return DialogOrigin{static_cast<std::int64_t>(form1.left) + w / 3,
                      static_cast<std::int64_t>(form1.top) + h / 10};
}

namespace {

// The next character of a UTF-8 text as the number reader sees it: full-width forms become their
// ASCII counterparts, any other non-ASCII character a character that ends the number.
char NextNumberChar(std::string_view text, std::size_t& pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) {
    ++pos;
    return static_cast<char>(byte);
  }
  std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
  if (pos + length > text.size()) length = text.size() - pos;
  char32_t code = length == 1 ? 0 : byte & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    code = (code << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
  }
  pos += length;
  if (code >= U'０' && code <= U'９') return static_cast<char>('0' + (code - U'０'));
  switch (code) {
    case U'＋':
      return '+';
    case U'－':
    case U'−':
      return '-';
    case U'．':
      return '.';
    case U'ｅ':
    case U'Ｅ':
      return 'e';
    case U'　':
      return ' ';
    default:
      return '\x01';
  }
}

}  // namespace

double ReadLeadingNumber(std::string_view text) {
  std::string ascii;
  for (std::size_t pos = 0; pos < text.size();) ascii += NextNumberChar(text, pos);

  std::size_t i = 0;
  while (i < ascii.size() &&
         (ascii[i] == ' ' || ascii[i] == '\t' || ascii[i] == '\r' || ascii[i] == '\n'))
    ++i;
  bool negative = false;
  if (i < ascii.size() && (ascii[i] == '+' || ascii[i] == '-')) negative = ascii[i++] == '-';

  const auto isDigit = [&ascii](std::size_t at) {
    return at < ascii.size() && ascii[at] >= '0' && ascii[at] <= '9';
  };
  const std::size_t start = i;
  bool digits = false;
  while (isDigit(i)) {
    ++i;
    digits = true;
  }
  if (i < ascii.size() && ascii[i] == '.') {
    ++i;
    while (isDigit(i)) {
      ++i;
      digits = true;
    }
  }
  if (!digits) return 0;
  std::size_t end = i;
  // An exponent counts only when digits follow it.
  if (i < ascii.size() && (ascii[i] == 'e' || ascii[i] == 'E')) {
    std::size_t e = i + 1;
    if (e < ascii.size() && (ascii[e] == '+' || ascii[e] == '-')) ++e;
    if (isDigit(e)) {
      while (isDigit(e)) ++e;
      end = e;
    }
  }

  double value = 0;
  const std::errc error = std::from_chars(ascii.data() + start, ascii.data() + end, value).ec;
  // Beyond the range of a double lies no stage number, too small or too large: both beep.
  if (error == std::errc::result_out_of_range) return std::numeric_limits<double>::infinity();
  if (error != std::errc()) return 0;
  return negative ? -value : value;
}

Form2Logic::Form2Logic(const KeptData& data, PlayState& play)
    : play_(play), highestStage_(StageCount(data, play.PlayMode)) {}

std::string Form2Logic::Label1Caption() const {
  return "入力(1～" + SignedNumber(highestStage_) + ")";
}

void Form2Logic::OkClick(std::string_view text, Host& host) {
  const double rounded = RoundHalfEven(ReadLeadingNumber(text));
  // Also catches numbers too large for a 32-bit whole number and NaN.
  if (!(rounded >= 1 && rounded <= highestStage_)) {
    host.Beep();
    return;
  }
  const auto enteredStage = static_cast<std::int32_t>(rounded);
  play_.CurrentStage = FirstSlot(play_.PlayMode) + enteredStage - 1;
}

void Form3OkClick(PlayState& play, bool option1, bool option2) {
  if (option1) play.PlayMode = kNormalMode;
  if (option2) play.PlayMode = kVariantMode;
}

void Form5OkClick(PlayState& play, bool option1, bool option2) {
  if (option1) play.PieceSet = kTurtles;
  if (option2) play.PieceSet = kDiscs;
}

const char* const kRulesPurposeText =
    "●目的\r\n"
    "・お腹を見せて裏返っているカメをみんな起こして\r\n"
    "　甲らが上になるようにしてあげます。\r\n"
    "・全員甲らが上になればオーケー。１匹でもお腹\r\n"
    "　が上になってはいけません。\r\n";

const char* const kRulesText =
    "●ルール\r\n"
    "・カメはタテ・ヨコ・ナナメの隣\r\n"
    "　にいるカメを飛び越えること\r\n"
    "　ができます。\r\n"
    "・飛び越されたカメはひっくり\r\n"
    "　返します。お腹が上のカメ\r\n"
    "　は甲らを上に、甲らが上に\r\n"
    "　なっているカメはお腹が上\r\n"
    "　になります。\r\n"
    "・隣にカメがいない場合は、\r\n"
    "　飛び越せないので動けませ\r\n"
    "　ん。飛び越す場合だけ動け\r\n"
    "　るのです。\r\n"
    "・２匹並んでいるカメも一度に\r\n"
    "　飛び越すことができます。\r\n";

}  // namespace rirezur2
