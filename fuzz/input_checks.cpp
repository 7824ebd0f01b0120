#include "fuzz/input_checks.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>

#include "commands/dialog_logic.h"
#include "core/game.h"
#include "core/host.h"
#include "core/play_state.h"
#include "model/kept_data.h"
#include "model/stage_code.h"
#include "storage/data_files.h"
#include "storage/resume_file.h"

namespace rirezur2::fuzz {

namespace {

using Reader = ReadFault (*)(std::string_view, std::int32_t, KeptData&, Language);
using Formatter = std::string (*)(const KeptData&, std::int32_t);
using Scalar = std::int32_t KeptData::*;

const char* SetName(std::int32_t mode) {
  return mode == kNormalMode ? "normal set" : "variant set";
}

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80             ? 1
                               : (lead & 0xE0) == 0xC0 ? 2
                               : (lead & 0xF0) == 0xE0 ? 3
                               : (lead & 0xF8) == 0xF0 ? 4
                                                       : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// The comparisons below run over the whole kept data for every input; they are not what the fuzzer
// should learn from, so they are left out of its coverage (which would also slow them down a
// hundredfold).
#if defined(__clang__)
#define RIREZUR2_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define RIREZUR2_NO_COVERAGE
#endif

RIREZUR2_NO_COVERAGE bool AllZero(const std::int32_t* values, std::size_t count) {
  static const std::int32_t zeros[kSlotCount * 7 * 7] = {};
  return count == 0 || std::memcmp(values, zeros, count * sizeof(std::int32_t)) == 0;
}

// The slots outside first..end-1 of an array of `width` numbers a slot hold 0.
RIREZUR2_NO_COVERAGE bool ZeroOutside(const std::int32_t* slot0, std::size_t width, int first,
                                      int end) {
  return AllZero(slot0, static_cast<std::size_t>(first) * width) &&
         AllZero(slot0 + static_cast<std::size_t>(end) * width,
                 static_cast<std::size_t>(kSlotCount - end) * width);
}

RIREZUR2_NO_COVERAGE bool SolutionsEmptyOutside(const KeptData& data, int first, int end) {
  const SolutionText* entries = &data.MySolution(0, 0);
  constexpr std::size_t kWidth = kMaxSolutionEntries + 1;
  // The entries before slot `first`, then those from slot `end` on.
  for (std::size_t i = 0; i < static_cast<std::size_t>(first) * kWidth; ++i) {
    if (!entries[i].empty()) return false;
  }
  for (std::size_t i = static_cast<std::size_t>(end) * kWidth; i < kSlotCount * kWidth; ++i) {
    if (!entries[i].empty()) return false;
  }
  return true;
}

// The two kept data a check reads into, kept from input to input: each is some 0.6 MiB, and
// making and dropping fresh ones for every input would spend the fuzzer's time in the allocator.
KeptData& ReusedData(int which) {
  static const auto data = std::make_unique<KeptData[]>(2);
  return data[which];
}

// Puts back the start of everything in the kept data, in both sets, and gives it the set's stage
// count in force. A reader sees nothing but the kept data, so that is all it could change.
RIREZUR2_NO_COVERAGE KeptData& DataWithCount(int which, std::int32_t mode, std::int32_t count) {
  KeptData& data = ReusedData(which);
  std::memset(&data.StageCells(0, 0, 0), 0, kSlotCount * 7 * 7 * sizeof(std::int32_t));
  for (FixedArray<std::int32_t, kSlotCount>* values :
       {&data.StageLevel, &data.StageCleared, &data.BestMoves, &data.BestJumps, &data.MyMoves,
        &data.MyJumps}) {
    std::memset(&(*values)(0), 0, kSlotCount * sizeof(std::int32_t));
  }
  // Only the texts that hold something: a clear is a move assignment out of line, which the
  // sanitizers instrument, and the 30 401 of them made nine tenths of each input's time.
  SolutionText* solutions = &data.MySolution(0, 0);
  for (std::size_t i = 0; i < kSlotCount * (kMaxSolutionEntries + 1); ++i) {
    if (!solutions[i].empty()) solutions[i].clear();
  }
  data.NormalStageCount = data.VariantStageCount = 0;
  data.NormalClearedCount = data.VariantClearedCount = 0;
  data.*StageCountField(mode) = count;
  return data;
}

// A reader of the set of `mode` was given kept data with every value at its start but the set's
// stage count, `givenCount`. Afterwards only the set's slots first..first+count-1 (count as it
// stands then) and the one count `mayChange` may differ from that.
RIREZUR2_NO_COVERAGE Problem OnlyTheSetChanged(const KeptData& after, std::int32_t mode,
                                               std::int32_t givenCount, Scalar mayChange) {
  static constexpr Scalar kCounts[] = {&KeptData::NormalStageCount, &KeptData::VariantStageCount,
                                       &KeptData::NormalClearedCount,
                                       &KeptData::VariantClearedCount};
  for (Scalar count : kCounts) {
    const std::int32_t given = count == StageCountField(mode) ? givenCount : 0;
    if (count != mayChange && after.*count != given) {
      return std::string("a count outside the ") + SetName(mode) + " changed";
    }
  }
  const int count = after.*StageCountField(mode);
  const int first = FirstSlot(mode);
  // A count outside 0..limit is caught by the range checks; here it must not reach outside.
  const int end = std::clamp(first + count, first, kSlotCount);
  const bool untouched = ZeroOutside(&after.StageCells(0, 0, 0), 7 * 7, first, end) &&
                         ZeroOutside(&after.StageLevel(0), 1, first, end) &&
                         ZeroOutside(&after.StageCleared(0), 1, first, end) &&
                         ZeroOutside(&after.BestMoves(0), 1, first, end) &&
                         ZeroOutside(&after.BestJumps(0), 1, first, end) &&
                         ZeroOutside(&after.MyMoves(0), 1, first, end) &&
                         ZeroOutside(&after.MyJumps(0), 1, first, end) &&
                         SolutionsEmptyOutside(after, first, end);
  if (!untouched) {
    return std::string("a slot outside the ") + SetName(mode) + " of " + std::to_string(count) +
           " stages changed";
  }
  return std::nullopt;
}

// The checks common to the three readers. `inRange` checks what a clean read filled.
template <class InRange>
Problem CheckReader(std::string_view bytes, std::int32_t mode, std::int32_t countInForce,
                    Reader read, Formatter format, Scalar mayChange, InRange inRange) {
  KeptData& data = DataWithCount(0, mode, countInForce);
  const ReadFault fault = read(bytes, mode, data, Language::Japanese);
  if (Problem p = OnlyTheSetChanged(data, mode, countInForce, mayChange)) return p;
  // The authors' tools read the same bytes with the texts in English: the same verdict.
  const ReadFault inEnglish =
      read(bytes, mode, DataWithCount(1, mode, countInForce), Language::English);
  if (inEnglish.has_value() != fault.has_value())
    return std::string("the English reader decides otherwise on the ") + SetName(mode);
  if (inEnglish && !std::all_of(inEnglish->begin(), inEnglish->end(),
                                [](char c) { return c >= ' ' && c <= '~'; }))
    return "an English fault that is not plain ASCII: " + *inEnglish;
  if (fault) {
    if (fault->empty()) return std::string("a fault without a reason in the ") + SetName(mode);
    if (!IsValidUtf8(*fault)) return "the reason of a fault is not valid UTF-8: " + *fault;
    return std::nullopt;
  }
  if (Problem p = inRange(data)) return std::string(SetName(mode)) + ": " + *p;

  // The file the game writes from what it read must read back, to the same file.
  const std::string written = format(data, mode);
  KeptData& again = DataWithCount(1, mode, countInForce);
  if (const ReadFault back = read(written, mode, again, Language::Japanese)) {
    return std::string("the file written from the ") + SetName(mode) +
           " does not read back: " + *back;
  }
  if (Problem p = OnlyTheSetChanged(again, mode, countInForce, mayChange)) return p;
  if (format(again, mode) != written) {
    return std::string("the file written from the ") + SetName(mode) + " reads back differently";
  }
  return std::nullopt;
}

Problem CountInRange(const KeptData& data, std::int32_t mode) {
  const std::int32_t count = data.*StageCountField(mode);
  if (count < 0 || count > MaxStages(mode))
    return "stage count " + std::to_string(count) + " accepted";
  return std::nullopt;
}

// The count in force for a MYDATA file: the input's first byte, within the set's limit.
std::int32_t CountFromByte(std::string_view input, std::int32_t mode) {
  if (input.empty()) return 0;
  return static_cast<unsigned char>(input[0]) % (MaxStages(mode) + 1);
}

class CountingHost : public Host {
 public:
  int beeps = 0;
  int others = 0;
  void MessageBox(const std::string&, const std::string&) override { ++others; }
  void Beep() override { ++beeps; }
  bool ShowDialog(Dialog) override {
    ++others;
    return true;
  }
  std::optional<int> ShowForm7(int checkedLevel) override {
    ++others;
    return checkedLevel;
  }
  bool Wait(WaitFor, const std::function<void(const std::atomic<bool>&)>& work) override {
    ++others;
    const std::atomic<bool> cancel{false};
    work(cancel);
    return true;
  }
  void Quit(int) override { ++others; }
  std::string ClipboardText() override {
    ++others;
    return {};
  }
  void SetClipboardText(const std::string&) override { ++others; }
  std::optional<std::string> AskFile(const FileQuestion&) override {
    ++others;
    return std::nullopt;
  }
  std::optional<int> AskChoice(const std::string&, const std::string&,
                               const std::vector<std::string>&) override {
    ++others;
    return std::nullopt;
  }
};

// The stage sets of the game that resumes the positions: two normal stages and one variant
// stage, on whose boards pieces can jump and go on; nothing is ever saved.
class ResumeSets : public Persistence {
 public:
  int saves = 0;
  std::optional<FileFault> LoadData(KeptData& data) override {
    static constexpr const char* kRows[] = {"321210", "232320", "123210",
                                            "000000", "001000", "000023"};
    const auto put = [&data](int slot, int shift) {
      for (int k = 0; k < kCellCount; ++k) {
        const char* row = kRows[(RowOf(k) - 1 + shift) % kBoardSize];
        data.StageCells(slot, ColumnOf(k), RowOf(k)) = row[ColumnOf(k) - 1] - '0';
      }
      data.StageLevel(slot) = 1;
      data.BestMoves(slot) = data.BestJumps(slot) = kNoRecord;
      data.MyMoves(slot) = data.MyJumps(slot) = kNoRecord;
    };
    put(1, 0);
    put(2, 3);
    put(201, 0);
    data.NormalStageCount = 2;
    data.VariantStageCount = 1;
    return std::nullopt;
  }
  std::optional<FileFault> SaveStageSets(const KeptData&) override { return Saved(); }
  std::optional<FileFault> SaveBest(const KeptData&) override { return Saved(); }
  std::optional<FileFault> SaveMyData(const KeptData&) override { return Saved(); }
  std::optional<FileFault> ReadStageSetFileAt(const std::string& path, KeptData&) override {
    return FileFault{path, "not read here"};
  }
  std::optional<FileFault> WriteStageSetFileAt(const std::string&, const KeptData&,
                                               std::int32_t) override {
    return Saved();
  }

 private:
  std::optional<FileFault> Saved() {
    ++saves;
    return std::nullopt;
  }
};

Problem PositionInRange(const ResumePosition& p) {
  if (p.mode != kNormalMode && p.mode != kVariantMode) return "a mode outside 1..2";
  if (p.slot < FirstSlot(p.mode) || p.slot >= FirstSlot(p.mode) + MaxStages(p.mode))
    return "a slot outside its mode";
  for (const std::int32_t code : p.stage) {
    if (code < CellNone || code > CellShellUp) return "a cell code outside 0..3";
  }
  if (p.jumps.size() + p.redo.size() > static_cast<std::size_t>(kMaxLineJumps))
    return "more jumps than a play holds";
  for (const std::vector<Jump>* line : {&p.jumps, &p.redo}) {
    for (const Jump& jump : *line) {
      if (jump.from < 0 || jump.from >= kCellCount || jump.to < 0 || jump.to >= kCellCount)
        return "a jump's square off the board";
    }
  }
  return std::nullopt;
}

}  // namespace

Problem CheckStageSetFileInput(std::string_view input) {
  for (std::int32_t mode : kModes) {
    const auto inRange = [mode](const KeptData& data) -> Problem {
      if (Problem p = CountInRange(data, mode)) return p;
      const int first = FirstSlot(mode);
      for (int slot = first; slot < first + (data.*StageCountField(mode)); ++slot) {
        for (int y = 1; y <= kBoardSize; ++y) {
          for (int x = 1; x <= kBoardSize; ++x) {
            const std::int32_t code = data.StageCells(slot, x, y);
            if (code < CellNone || code > CellShellUp)
              return "cell code " + std::to_string(code) + " accepted";
          }
        }
      }
      return std::nullopt;
    };
    if (Problem p = CheckReader(input, mode, 0, &ReadStageSetFile, &FormatStageSetFile,
                                StageCountField(mode), inRange)) {
      return p;
    }
  }
  return std::nullopt;
}

Problem CheckBestFileInput(std::string_view input) {
  for (std::int32_t mode : kModes) {
    const auto inRange = [mode](const KeptData& data) { return CountInRange(data, mode); };
    if (Problem p = CheckReader(input, mode, 0, &ReadBestFile, &FormatBestFile,
                                StageCountField(mode), inRange)) {
      return p;
    }
  }
  return std::nullopt;
}

Problem CheckMyDataFileInput(std::string_view input) {
  const std::string_view bytes = input.empty() ? input : input.substr(1);
  for (std::int32_t mode : kModes) {
    const std::int32_t count = CountFromByte(input, mode);
    const auto inRange = [mode, count](const KeptData& data) -> Problem {
      const int first = FirstSlot(mode);
      for (int slot = first; slot < first + count; ++slot) {
        if (data.MyMoves(slot) > kMaxSolutionEntries) {
          return "a record of " + std::to_string(data.MyMoves(slot)) + " moves accepted";
        }
      }
      return std::nullopt;
    };
    if (Problem p = CheckReader(bytes, mode, count, &ReadMyDataFile, &FormatMyDataFile,
                                ClearedCountField(mode), inRange)) {
      return p;
    }
  }
  return std::nullopt;
}

Problem CheckStageNumberInput(std::string_view input) {
  if (input.empty()) return std::nullopt;
  const std::string_view raw = input.substr(1);
  // Any bytes at all are read without harm.
  if (std::isnan(ReadLeadingNumber(raw))) return "a number read as NaN";

  // What the dialog hands over: the text box's text, always valid UTF-8.
  const std::string text =
      QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())).toStdString();
  const double number = ReadLeadingNumber(text);
  if (std::isnan(number)) return "a number read as NaN";
  for (const char* suffix : {"x", "あ", "-x"}) {
    const double longer = ReadLeadingNumber(text + suffix);
    if (!(longer == number)) {
      return "appending \"" + std::string(suffix) + "\" changed the number from " +
             std::to_string(number) + " to " + std::to_string(longer);
    }
  }

  KeptData& data = ReusedData(0);
  static PlayState play;
  const double entered = RoundHalfEven(number);
  for (const std::int32_t mode : {kNormalMode, kVariantMode}) {
    const std::int32_t stages = CountFromByte(input, mode);
    constexpr std::int32_t kUnchanged = -12345;
    play.PlayMode = mode;
    data.NormalStageCount = mode == kNormalMode ? stages : 7;
    data.VariantStageCount = mode == kVariantMode ? stages : 7;
    play.CurrentStage = kUnchanged;

    CountingHost host;
    Form2Logic form(data, play);
    form.OkClick(text, host);
    if (host.others != 0) return "the dialog did more than beep";
    const bool valid = entered >= 1 && entered <= stages;
    if (!valid) {
      if (host.beeps != 1 || play.CurrentStage != kUnchanged) {
        return "the entry " + std::to_string(entered) + " of " + std::to_string(stages) +
               " stages did not beep and keep the stage";
      }
      continue;
    }
    const std::int32_t slot = (mode == kNormalMode ? 0 : 200) + static_cast<std::int32_t>(entered);
    if (host.beeps != 0 || play.CurrentStage != slot) {
      return "the entry " + std::to_string(entered) + " of " + std::to_string(stages) +
             " stages chose slot " + std::to_string(play.CurrentStage) + " instead of " +
             std::to_string(slot);
    }
  }
  return std::nullopt;
}

Problem CheckResumeFileInput(std::string_view input) {
  ResumePosition position;
  position.slot = -7;  // what no reader gives: a read that fails must leave it so
  const ResumePosition untouched = position;
  if (const std::optional<std::string> fault = ReadResumeFile(input, position)) {
    if (fault->empty() || !IsValidUtf8(*fault)) return "a fault without words";
    if (!(position == untouched)) return "a refused file changed the position";
    return std::nullopt;
  }
  if (Problem p = PositionInRange(position)) return p;
  ResumePosition again;
  const std::string written = FormatResumeFile(position);
  if (ReadResumeFile(written, again) || !(again == position) || FormatResumeFile(again) != written)
    return "the position does not read back as it was written";

  // One game for all inputs: its play state is larger than a fuzzer's stack frame should hold.
  static ResumeSets sets;
  static CountingHost host;
  static const auto game = [] {
    auto g = std::make_unique<Game>(host, sets);
    g->Form1Load();
    return g;
  }();
  host.beeps = host.others = 0;
  game->play.PlayMode = kNormalMode;
  game->play.CurrentStage = 1;
  game->ShowStage();
  const auto before = std::make_unique<std::pair<PlayState, Form1State>>(game->play, game->form);
  const bool shown = game->Resume(position);
  if (host.beeps != 0 || host.others != 0 || sets.saves != 0)
    return "resuming a position spoke, beeped or saved";
  if (!shown) {
    if (!(game->play == before->first) || !(game->form == before->second))
      return "a position passed over changed the start";
    return std::nullopt;
  }
  const std::optional<ResumePosition> kept = game->PositionToResume();
  if (!kept || !(*kept == position)) return "a position shown would not be kept as it was";
  return std::nullopt;
}

namespace {

// What a read stage must hold, and that every change of one character of its code is refused.
Problem CheckReadStage(const CodedStage& stage, const std::string& code) {
  if (stage.mode != kNormalMode && stage.mode != kVariantMode) return "a mode that is neither";
  if (stage.level < 1 || stage.level > 5)
    return "the level " + std::to_string(stage.level) + " is not within 1 to 5";
  for (const std::int32_t cell : stage.cells) {
    if (cell < CellNone || cell > CellShellUp) return "a cell code outside 0 to 3";
  }
  for (std::size_t i = 0; i < code.size(); ++i) {
    for (const char c : stage_code::kAlphabet) {
      if (c == code[i]) continue;
      std::string changed = code;
      changed[i] = c;
      if (!ReadStageCode(changed).fault) return "the change of one character is read: " + changed;
    }
  }
  return std::nullopt;
}

}  // namespace

Problem CheckStageCodeInput(std::string_view input) {
  const std::string_view pasted = TrimCodeText(input);
  const StageCodeReading reading = ReadStageCode(pasted);
  if (!reading.fault) {
    std::string upper(pasted);
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    const std::string written = WriteStageCode(reading.stage);
    if (written != upper) return "the code read writes back as " + written;
    if (Problem p = CheckReadStage(reading.stage, written)) return p;
  }
  constexpr std::size_t kStageBytes = 2 + kCellCount;
  if (input.size() >= kStageBytes) {
    CodedStage stage;
    stage.mode = (input[0] & 1) != 0 ? kVariantMode : kNormalMode;
    stage.level = 1 + static_cast<unsigned char>(input[1]) % 5;
    for (int k = 0; k < kCellCount; ++k)
      stage.cells[static_cast<std::size_t>(k)] = static_cast<unsigned char>(input[2 + k]) & 3;
    const std::string code = WriteStageCode(stage);
    const StageCodeReading back = ReadStageCode(code);
    if (back.fault || !(back.stage == stage)) return "the code " + code + " does not read back";
  }
  return std::nullopt;
}

Problem RunCheck(const InputCheck& check, std::string_view input) {
  try {
    return check.check(input);
  } catch (const std::exception& e) {
    return std::string("threw: ") + e.what();
  } catch (...) {
    return "threw something that is not a std::exception";
  }
}

}  // namespace rirezur2::fuzz
