// The stage code: every shipped stage goes to a code and back; the code is short plain ASCII read
// in either case; every change of one character, every swap of two neighbours, a cut or
// lengthened code, a code of a version not known, of the other mode, or with blanks inside is
// refused; blanks and line breaks around a pasted code are taken off.

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/stage_code.h"
#include "storage/data_files.h"
#include "tests/test_support.h"

namespace rirezur2 {
namespace {

// The shipped stages of both modes, as codes name them.
std::vector<CodedStage> ShippedStages() {
  const auto data = std::make_unique<KeptData>();
  EXPECT_FALSE(LoadData(*data, MyPath(testing::ShippedDataFolder().string())));
  std::vector<CodedStage> stages;
  for (const std::int32_t mode : kModes) {
    for (std::int32_t slot = FirstSlot(mode); slot <= LastSlot(*data, mode); ++slot)
      stages.push_back(CodedStageOfSlot(*data, slot, mode));
  }
  return stages;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A code of the given text before its check, with the check that fits it.
std::string Checked(const std::string& body) {
  return body + stage_code::CheckText(body);
}

// The stage of the README's example: level 2, a row of three belly-up pieces on the third row,
// the corners without squares.
CodedStage ReadmeStage() {
  CodedStage stage;
  stage.level = 2;
  const char* rows[6] = {"011110", "111111", "122211", "111111", "111111", "011110"};
  for (int k = 0; k < kCellCount; ++k) stage.cells[k] = rows[k / 6][k % 6] - '0';
  return stage;
}

TEST(StageCode, EveryShippedStageGoesToAShortCodeAndBackInEitherCase) {
  const std::vector<CodedStage> stages = ShippedStages();
  ASSERT_EQ(stages.size(), 180u);
  std::set<std::string> codes;
  for (const CodedStage& stage : stages) {
    const std::string code = WriteStageCode(stage);
    EXPECT_EQ(code.size(), 22u);
    for (const char c : code) EXPECT_TRUE(std::isdigit(c) || std::isupper(c)) << code;
    for (const std::string& text : {code, Lower(code)}) {
      const StageCodeReading reading = ReadStageCode(text);
      ASSERT_FALSE(reading.fault) << text;
      EXPECT_EQ(reading.stage, stage) << text;
    }
    codes.insert(code);
  }
  EXPECT_EQ(codes.size(), stages.size());
}

TEST(StageCode, TheReadmesExampleNamesItsStage) {
  EXPECT_EQ(WriteStageCode(ReadmeStage()), "RZ125A5ANN5ANANA5A099T");
  const StageCodeReading reading = ReadStageCode(TrimCodeText(" rz125a5ann5anana5a099t\r\n"));
  ASSERT_FALSE(reading.fault);
  EXPECT_EQ(reading.stage, ReadmeStage());
}

// What a code writes where a stage set file holds a value that no code holds: the nearest level,
// and no square for a cell code outside 0..3.
TEST(StageCode, ALevelOutsideOneToFiveIsWrittenAsTheNearest) {
  for (const auto& [level, written] : {std::pair{0, 1}, {-7, 1}, {6, 5}, {99, 5}, {3, 3}}) {
    CodedStage stage = ReadmeStage();
    stage.level = level;
    const StageCodeReading reading = ReadStageCode(WriteStageCode(stage));
    ASSERT_FALSE(reading.fault);
    EXPECT_EQ(reading.stage.level, written) << level;
  }
  CodedStage odd = ReadmeStage();
  odd.cells[7] = 4;
  EXPECT_EQ(ReadStageCode(WriteStageCode(odd)).stage.cells[7], CellNone);
}

// Every code of the shipped stages with one character changed to any other printable character,
// a tab, a line end or a byte outside ASCII; with two neighbours swapped; with one character
// taken out, or one put in.
TEST(StageCode, EveryChangeOfOneCharacterAndEverySwapOfNeighboursIsCaught) {
  int tried = 0;
  for (const CodedStage& stage : ShippedStages()) {
    const std::string code = WriteStageCode(stage);
    for (std::size_t i = 0; i < code.size(); ++i) {
      std::string others = "\t\n\r\x80\xE3\xFF";
      for (int c = 0x20; c < 0x7F; ++c) others += static_cast<char>(c);
      for (const char c : others) {
        if (std::toupper(static_cast<unsigned char>(c)) == code[i]) continue;
        std::string changed = code;
        changed[i] = c;
        ASSERT_TRUE(ReadStageCode(changed).fault) << changed;
        ++tried;
      }
      if (i + 1 < code.size() && code[i] != code[i + 1]) {
        std::string swapped = code;
        std::swap(swapped[i], swapped[i + 1]);
        ASSERT_TRUE(ReadStageCode(swapped).fault) << swapped;
      }
      const std::string cut = code.substr(0, i) + code.substr(i + 1);
      ASSERT_TRUE(ReadStageCode(cut).fault) << cut;
      for (const char c : stage_code::kAlphabet) {
        const std::string longer = code.substr(0, i) + c + code.substr(i);
        ASSERT_TRUE(ReadStageCode(longer).fault) << longer;
      }
    }
  }
  EXPECT_GT(tried, 180 * 22 * 90);
}

TEST(StageCode, CodesThatMustFailFailForTheirReason) {
  const std::string code = WriteStageCode(ReadmeStage());
  const std::string body = code.substr(0, code.size() - 3);
  CodedStage variant = ReadmeStage();
  variant.mode = kVariantMode;
  const std::string variantCode = WriteStageCode(variant);
  // The payload's first character holds the mode and the level: 0b00010 is level 3 of the normal
  // mode, 0b01010 would be level 6; the last one ends in the 4 unused bits.
  std::string level6 = body, unusedBits = body;
  level6[3] = stage_code::kAlphabet[0b01010];
  unusedBits.back() =
      stage_code::kAlphabet[static_cast<std::size_t>(stage_code::ValueOf(unusedBits.back()) | 1)];
  const struct {
    const char* what;
    std::string text;
    StageCodeFault fault;
  } cases[] = {
      {"empty", "", StageCodeFault::NotACode},
      {"one letter", "R", StageCodeFault::NotACode},
      {"words", "ステージのコード", StageCodeFault::NotACode},
      {"no marker", "XY" + code.substr(2), StageCodeFault::NotACode},
      {"the marker alone", "RZ", StageCodeFault::Damaged},
      {"cut to its version", code.substr(0, 3), StageCodeFault::Damaged},
      {"cut by one", code.substr(0, 21), StageCodeFault::Damaged},
      {"cut by its check", body, StageCodeFault::Damaged},
      {"one too many", code + "0", StageCodeFault::Damaged},
      {"twice", code + code, StageCodeFault::Damaged},
      {"far too long", code + std::string(100, '0'), StageCodeFault::NotACode},
      {"a letter no code holds", code.substr(0, 5) + "O" + code.substr(6),
       StageCodeFault::NotACode},
      {"version 2, checked", Checked("RZ2" + body.substr(3)), StageCodeFault::UnknownVersion},
      {"version 0, checked", Checked("RZ0" + body.substr(3)), StageCodeFault::UnknownVersion},
      {"version 2, shorter", Checked("RZ2ABC"), StageCodeFault::UnknownVersion},
      {"version 2, unchecked", "RZ2" + code.substr(3), StageCodeFault::Damaged},
      {"level 6, checked", Checked(level6), StageCodeFault::Damaged},
      {"unused bits, checked", Checked(unusedBits), StageCodeFault::Damaged},
      {"a space inside", code.substr(0, 11) + " " + code.substr(11), StageCodeFault::NotACode},
      {"a tab inside", code.substr(0, 11) + "\t" + code.substr(11), StageCodeFault::NotACode},
      {"a line break inside", code.substr(0, 11) + "\r\n" + code.substr(11),
       StageCodeFault::NotACode},
      {"an ideographic space inside", code.substr(0, 11) + "\u3000" + code.substr(11),
       StageCodeFault::NotACode},
      {"full-width letters", "ＲＺ" + code.substr(2), StageCodeFault::NotACode},
      {"a hyphen inside", code.substr(0, 11) + "-" + code.substr(11), StageCodeFault::NotACode},
  };
  for (const auto& c : cases) {
    const StageCodeReading reading = ReadStageCode(TrimCodeText(c.text));
    ASSERT_TRUE(reading.fault) << c.what;
    EXPECT_EQ(*reading.fault, c.fault) << c.what;
  }
  // The mode is the code's own: a code of the other mode is refused where one mode is asked for,
  // and never read as a stage of the mode asked for.
  EXPECT_NE(variantCode, code);
  EXPECT_EQ(ReadStageCode(variantCode, kNormalMode).fault, StageCodeFault::OtherMode);
  EXPECT_EQ(ReadStageCode(code, kVariantMode).fault, StageCodeFault::OtherMode);
  EXPECT_FALSE(ReadStageCode(variantCode, kVariantMode).fault);
  EXPECT_EQ(ReadStageCode(variantCode).stage.mode, kVariantMode);
}

TEST(StageCode, BlanksAndLineBreaksAroundAPastedCodeAreTakenOff) {
  const std::string code = WriteStageCode(ReadmeStage());
  for (const std::string& pasted :
       {code, " " + code, code + "\n", "\r\n" + code + "\r\n", "\t " + code + " \t\r\n\r\n",
        "\u3000" + code + "\u3000", "\u00a0" + code + "\n\u00a0", Lower(code) + "\n"}) {
    EXPECT_EQ(ReadStageCode(TrimCodeText(pasted)).stage, ReadmeStage()) << pasted;
  }
  EXPECT_EQ(TrimCodeText(" \r\n\u3000 "), "");
  EXPECT_EQ(TrimCodeText("a b"), "a b");
  // Only whole blanks go: the last bytes of other characters stay.
  EXPECT_EQ(TrimCodeText("\xE3\x81\x80"), "\xE3\x81\x80");
  EXPECT_EQ(TrimCodeText("x\xC2"), "x\xC2");
}

}  // namespace
}  // namespace rirezur2
