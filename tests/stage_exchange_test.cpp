// Stages that travel between players, without a display: the code of the stage shown copied; a
// pasted code's stage proven and appended to its own mode's set, with a fresh solve's optimum as
// its best record, or refused with one message and nothing changed; a stage set file's stages
// proven and appended in their order, the rest counted by reason; the current set exported byte
// for byte. The files are compared with text written line by line from the files before.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "commands/form1_commands.h"
#include "commands/stage_exchange.h"
#include "core/game.h"
#include "core/stage_texts.h"
#include "editor/stage_editor.h"
#include "model/stage_code.h"
#include "solver/stage_codes.h"
#include "storage/data_files.h"
#include "tests/appended_stages.h"
#include "tests/command_session.h"
#include "tests/memory_files.h"
#include "tests/recording_host.h"
#include "tests/test_support.h"

namespace rirezur2 {
namespace {

using testing::FilesWithAppended;
using testing::FreshOptimum;
using testing::HostEvent;
using testing::RecordingHost;

// A stage written as six rows of cell codes, each from its left; a short row ends in holes.
CodedStage StageOf(std::int32_t mode, int level, const testing::Rows& rows) {
  CodedStage stage{mode, level, {}};
  for (int k = 0; k < kCellCount; ++k) {
    const std::string row = rows[static_cast<std::size_t>(k / 6)];
    const std::size_t x = static_cast<std::size_t>(k % 6);
    stage.cells[static_cast<std::size_t>(k)] = x < row.size() ? row[x] - '0' : CellNone;
  }
  return stage;
}

// The stage transposed, (x, y) -> (y, x), and moved one column along: the same stage under the
// symmetries of both modes, in other cells. Nothing when it spans all six columns once turned.
std::optional<CodedStage> TransposedAndShifted(const CodedStage& stage) {
  for (const int dx : {1, -1}) {
    CodedStage out = stage;
    out.cells = {};
    bool fits = true;
    for (int k = 0; k < kCellCount && fits; ++k) {
      const int x = k / 6 + dx, y = k % 6;  // transposed, then moved
      if (stage.cells[static_cast<std::size_t>(k)] == CellNone) continue;
      fits = x >= 0 && x < 6;
      if (fits) out.cells[static_cast<std::size_t>(y * 6 + x)] = stage.cells[k];
    }
    if (fits) return out;
  }
  return std::nullopt;
}

const std::string kImportPath = "/elsewhere/new stages.txt";
const std::string kExportPath = "/elsewhere/exported.txt";

// A stage set file of these stages, as the game writes one.
std::string SetFileOf(const std::vector<CodedStage>& stages) {
  const auto data = std::make_unique<KeptData>();
  data->NormalStageCount = static_cast<std::int32_t>(stages.size());
  for (std::size_t i = 0; i < stages.size(); ++i)
    PutCodedStage(*data, static_cast<std::int32_t>(i) + 1, stages[i]);
  return FormatStageSetFile(*data, kNormalMode);
}

using Session = testing::CommandSession;

class StageExchange : public ::testing::Test {
 protected:
  // A game on the shipped sets, or on sets of `normal` and `variant` copies of one stage, showing
  // its first normal stage with a piece selected.
  void Start(int normal = -1, int variant = -1) {
    s = std::make_unique<Session>(host);
    host.window = &s->game.form;
    s->files.WriteShipped();
    if (normal >= 0) WriteCopies(kNormalMode, normal);
    if (variant >= 0) WriteCopies(kVariantMode, variant);
    s->game.Form1Load();
    SelectAPiece();
    host.Clear();
    host.answerFile = kImportPath;
  }
  void WriteCopies(std::int32_t mode, int count) {
    const std::string set = mode == kNormalMode ? "1" : "2";
    const CodedStage one = StageOf(mode, 1, {"321000", "0", "0", "0", "0", "0"});
    s->files.Write("MENDATA" + set + ".txt",
                   SetFileOf(std::vector<CodedStage>(static_cast<std::size_t>(count), one)));
    s->files.Write("BEST" + set + ".txt",
                   std::to_string(count) + "\r\n" + testing::Repeat("1,1\r\n", count));
    s->files.Write("MYDATA" + set + ".txt", "0\r\n" + testing::EmptyMyDataBlocks(count));
  }
  void SelectAPiece() {
    for (int k = 0; k < kCellCount && s->game.play.PieceSelected == 0; ++k) {
      const std::int32_t code = s->game.play.Board(ColumnOf(k), RowOf(k));
      if (code == CellBellyUp || code == CellShellUp) s->game.Image1Click(k);
    }
    ASSERT_EQ(s->game.play.PieceSelected, 1);
  }
  void Paste(const std::string& text) {
    host.clipboard = text;
    s->commands.MenuPasteCode();
  }
  CodedStage Shipped(std::int32_t mode, int number) const {
    return CodedStageOfSlot(s->game.data, FirstSlot(mode) + number - 1, mode);
  }
  std::vector<CodedStage> NewStages(std::int32_t mode, int count) {
    return testing::NewSolvableStages(rng, mode, count, solver::StagesOfSet(s->game.data, mode));
  }
  void ExpectNothingChanged(const std::array<std::string, 6>& files, const Form1State& window,
                            const PlayState& play) {
    EXPECT_EQ(s->files.ReadAll(), files);
    EXPECT_EQ(s->files.Count(), 6u);
    EXPECT_EQ(s->game.form, window);
    EXPECT_EQ(s->game.play.PlayMode, play.PlayMode);
    EXPECT_EQ(s->game.play.CurrentStage, play.CurrentStage);
    EXPECT_EQ(s->game.play.PieceSelected, 1);
  }
  // The stage shown from its start: its slot in its mode, with its best record.
  void ExpectShown(std::int32_t mode, std::int32_t slot) {
    const Game& game = s->game;
    EXPECT_EQ(game.play.PlayMode, mode);
    EXPECT_EQ(game.play.CurrentStage, slot);
    EXPECT_EQ(game.play.PieceSelected, 0);
    EXPECT_EQ(game.form.Label24.caption, ModeName(mode));
    EXPECT_EQ(game.form.Label1.caption, " " + std::to_string(ShownStageNumber(slot, mode)));
  }

  RecordingHost host;
  std::unique_ptr<Session> s;
  std::mt19937 rng{30};
};

// A code of the current mode, and one of the other, pasted with blanks and line breaks around
// and in lower case: each stage is proven in the paste's wait, appended to its own mode's set
// with the optimum of a fresh solve and no record of the player's, and shown, the other mode
// switched to; only the appended stages and their records differ in the files.
TEST_F(StageExchange, APastedStageIsProvenAndAppendedToTheSetOfItsMode) {
  Start();
  const CodedStage normal =
      StageOf(kNormalMode, 2, {"011110", "111111", "122211", "111111", "111111", "011110"});
  const CodedStage variant =
      StageOf(kVariantMode, 4, {"000000", "012210", "013310", "012210", "000000", "000000"});
  for (const CodedStage& stage : {normal, variant}) {
    SCOPED_TRACE(stage.mode);
    ASSERT_FALSE(SameStageSlot(s->game.data, stage));
    const PlayResult best = FreshOptimum(stage);
    ASSERT_NE(best.moves, kNoRecord);
    const auto before = s->files.ReadAll();
    const std::int32_t slot = NextSlot(s->game.data, stage.mode);
    const std::string code = WriteStageCode(stage);
    std::string lower;
    for (const char c : code) lower += static_cast<char>(std::tolower(c));
    Paste(stage.mode == kNormalMode ? " \r\n" + code + "\r\n" : "\t" + lower + "\n\n");
    EXPECT_EQ(host.Messages(), std::vector<std::string>{});
    EXPECT_EQ(host.Waits(), std::vector<WaitFor>{WaitFor::Paste});
    EXPECT_EQ(s->files.ReadAll(), FilesWithAppended(before, stage.mode, {{stage, best}}));
    ExpectShown(stage.mode, slot);
    EXPECT_EQ(s->game.form.Label8.caption, LevelStars(stage.level));
    EXPECT_EQ(s->game.form.Label12.caption, std::to_string(best.moves));
    EXPECT_FALSE(s->game.form.Label15.visible);
    host.Clear();
  }
  EXPECT_EQ(s->game.data.NormalStageCount, 121);
  EXPECT_EQ(s->game.data.VariantStageCount, 61);
}

// Each refusal is one message box, and nothing changes: not the files, the window, the mode, the
// stage or its play.
TEST_F(StageExchange, ACodeThatCannotBeAddedIsOneMessageAndNothingChanges) {
  const std::string good =
      WriteStageCode(StageOf(kVariantMode, 1, {"0", "0120", "0", "0", "0", "0"}));
  const auto answer = [](solver::Outcome outcome) {
    return [outcome](const SearchQuestion&, std::uint64_t, const std::atomic<bool>*) {
      solver::Result r;
      r.outcome = outcome;
      return r;
    };
  };
  const struct {
    const char* what;
    std::string pasted;
    std::string message;
    QuestionSolver solve = &SolveQuestion;
  } cases[] = {
      {"empty", "", CodeFaultText(StageCodeFault::NotACode)},
      {"words", "こんにちは", CodeFaultText(StageCodeFault::NotACode)},
      {"a blank inside", good.substr(0, 9) + " " + good.substr(9),
       CodeFaultText(StageCodeFault::NotACode)},
      {"one character changed", good.substr(0, 9) + (good[9] == 'A' ? "B" : "A") + good.substr(10),
       CodeFaultText(StageCodeFault::Damaged)},
      {"cut", good.substr(0, 20), CodeFaultText(StageCodeFault::Damaged)},
      {"a later version", "RZ2ABC" + stage_code::CheckText("RZ2ABC"),
       CodeFaultText(StageCodeFault::UnknownVersion)},
      {"a lone piece", WriteStageCode(StageOf(kNormalMode, 1, {"0", "0", "00200", "0", "0", "0"})),
       TwoLines("この面は解けません", "面は追加していません")},
      {"nothing belly-up",
       WriteStageCode(StageOf(kVariantMode, 1, {"0", "0", "01310", "0", "0", "0"})),
       TwoLines("裏返った駒がありません", "面は追加していません")},
      {"beyond 99 jumps", good, TwoLines("99 ジャンプ以内では解けません", "面は追加していません"),
       answer(solver::Outcome::BeyondJumpLimit)},
      {"undecided", good, TwoLines("この面は調べきれませんでした", "面は追加していません"),
       answer(solver::Outcome::BudgetExhausted)},
      {"a failed search", good, TwoLines("この面は調べきれませんでした", "面は追加していません"),
       [](const SearchQuestion&, std::uint64_t, const std::atomic<bool>*) -> solver::Result {
         throw std::bad_alloc();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    s->commands.SetQuestionSolver(c.solve);
    const auto files = s->files.ReadAll();
    const Form1State window = s->game.form;
    const PlayState play = s->game.play;
    Paste(c.pasted);
    EXPECT_EQ(host.Messages(), std::vector<std::string>{c.message});
    ExpectNothingChanged(files, window, play);
  }
}

TEST_F(StageExchange, CancellingTheProofChangesNothing) {
  Start();
  const auto files = s->files.ReadAll();
  const Form1State window = s->game.form;
  const PlayState play = s->game.play;
  host.cancelWaits = true;
  Paste(WriteStageCode(StageOf(kNormalMode, 1, {"0", "0", "02210", "0", "0", "0"})));
  EXPECT_EQ(host.Waits(), std::vector<WaitFor>{WaitFor::Paste});
  EXPECT_EQ(host.Messages(), std::vector<std::string>{});
  ExpectNothingChanged(files, window, play);
}

// A stage its set holds under the board's symmetries, of the current mode or of the other: the
// message names the stage, which is then shown; no proof, no file written.
TEST_F(StageExchange, AStageTheSetHoldsIsNamedAndShown) {
  Start();
  const auto files = s->files.ReadAll();
  for (const auto& [mode, number] : {std::pair{kNormalMode, 5}, {kVariantMode, 3}}) {
    const std::optional<CodedStage> moved = TransposedAndShifted(Shipped(mode, number));
    ASSERT_TRUE(moved);
    CodedStage twin = *moved;
    ASSERT_NE(twin.cells, Shipped(mode, number).cells);
    twin.level = 5;  // the level is not the stage
    Paste(WriteStageCode(twin));
    EXPECT_EQ(host.Messages(), std::vector<std::string>{SameStageText(number)});
    EXPECT_EQ(SameStageText(number), "第 " + std::to_string(number) + " 問と同じ面です");
    EXPECT_TRUE(host.Waits().empty());
    ExpectShown(mode, FirstSlot(mode) + number - 1);
    host.Clear();
  }
  EXPECT_EQ(s->files.ReadAll(), files);
}

TEST_F(StageExchange, AFullSetGetsTheEditorsMessage) {
  Start(200, 100);
  for (const std::int32_t mode : kModes) {
    const auto files = s->files.ReadAll();
    const Form1State window = s->game.form;
    const PlayState play = s->game.play;
    Paste(WriteStageCode(StageOf(mode, 1, {"0", "0", "02210", "0", "0", "0"})));
    EXPECT_EQ(host.Messages(), std::vector<std::string>{"これ以上面を作れません"});
    EXPECT_TRUE(host.Waits().empty());
    ExpectNothingChanged(files, window, play);
    host.Clear();
  }
}

// The code of the stage shown at its start, whatever has been played; in the editor, of the
// board being composed, with its level.
TEST_F(StageExchange, CopyPutsTheCodeOfTheStageShownOnTheClipboard) {
  Start();
  s->commands.MenuCopyCode();
  EXPECT_EQ(host.clipboard, WriteStageCode(Shipped(kNormalMode, 1)));
  s->game.play.PlayMode = kVariantMode;
  s->game.play.CurrentStage = 240;
  s->game.ShowStage();
  s->commands.MenuCopyCode();
  EXPECT_EQ(host.clipboard, WriteStageCode(Shipped(kVariantMode, 40)));

  s->commands.MenuEditor();
  for (const int k : {7, 8, 8, 9, 9}) s->game.Image1Click(k);  // empty, belly-up, belly-up
  s->editor.Label7Click();
  s->commands.MenuCopyCode();
  const StageCodeReading reading = ReadStageCode(host.clipboard);
  ASSERT_FALSE(reading.fault);
  EXPECT_EQ(reading.stage, StageOf(kVariantMode, 2, {"0", "0122", "0", "0", "0", "0"}));
  EXPECT_TRUE(host.events.empty());
}

// While the editor is open only copying applies: the others are greyed and do nothing.
TEST_F(StageExchange, TheEditorGreysAllButCopy) {
  Start();
  s->commands.MenuEditor();
  const Form1MenuState& menu = s->game.form.Menu;
  EXPECT_FALSE(menu.Paste.enabled || menu.Import.enabled || menu.Export.enabled);
  const auto files = s->files.ReadAll();
  host.clipboard = WriteStageCode(StageOf(kNormalMode, 1, {"0", "0", "02210", "0", "0", "0"}));
  s->commands.MenuPasteCode();
  s->commands.MenuImportStages();
  s->commands.MenuExportStages();
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(s->files.ReadAll(), files);
  EXPECT_EQ(s->files.Count(), 6u);
  s->editor.Command2Click();
  EXPECT_TRUE(menu.Paste.enabled && menu.Import.enabled && menu.Export.enabled);
}

// The file's new stages are proven one after the other and appended in their order with fresh
// optima; the stages of the set, the stages the file holds twice, and those that cannot be added
// are skipped and counted. The mode is asked for, the current one first.
TEST_F(StageExchange, AnImportAppendsTheNewStagesInTheirOrderAndCountsTheRest) {
  for (const std::int32_t chosen : kModes) {
    SCOPED_TRACE(chosen);
    Start();
    const std::vector<CodedStage> fresh = NewStages(chosen, 3);
    const std::optional<CodedStage> twinOfSet = TransposedAndShifted(Shipped(chosen, 5));
    ASSERT_TRUE(twinOfSet);
    const CodedStage lone = StageOf(chosen, 1, {"0", "0", "00200", "0", "0", "0"});
    const CodedStage calm = StageOf(chosen, 1, {"0", "0", "01310", "0", "0", "0"});
    s->files.Write(kImportPath,
                   SetFileOf({fresh[0], *twinOfSet, fresh[1], fresh[0], lone, calm, fresh[2]}));
    host.answerChoice = [chosen](const std::vector<std::string>&) -> std::optional<int> {
      return chosen == kNormalMode ? 0 : 1;
    };
    const auto before = s->files.ReadAll();
    s->commands.MenuImportStages();

    ASSERT_GE(host.events.size(), 2u);
    EXPECT_EQ(host.events[0].kind, HostEvent::File);
    EXPECT_EQ(host.events[0].file.title, "面を読み込む");
    EXPECT_FALSE(host.events[0].file.forSaving);
    EXPECT_EQ(host.events[1].kind, HostEvent::Choice);
    EXPECT_EQ(host.events[1].text, TwoLines("「new stages.txt」の 7 面を読み込みます",
                                            "どちらのモードの面として追加しますか"));
    EXPECT_EQ(host.events[1].choices, (std::vector<std::string>{"通常モード", "変形モード"}));
    EXPECT_EQ(host.Waits(), std::vector<WaitFor>(7, WaitFor::Import));
    std::vector<std::pair<CodedStage, PlayResult>> added;
    for (const CodedStage& stage : fresh) added.push_back({stage, FreshOptimum(stage)});
    EXPECT_EQ(s->files.ReadAll(), FilesWithAppended(before, chosen, added));
    EXPECT_EQ(host.Messages(),
              std::vector<std::string>{TwoLines("ファイルの 7 面のうち 3 面を追加しました",
                                                "同じ面があるので飛ばした面：2\r\n"
                                                "解けないので飛ばした面：1\r\n"
                                                "裏返った駒がないので飛ばした面：1")});
    ExpectShown(chosen, NextSlot(s->game.data, chosen) - 3);
  }
}

// A set with room for two: the first two new stages are added, the rest skipped for the limit.
TEST_F(StageExchange, StagesPastTheSetsLimitAreSkipped) {
  Start(198);
  const std::vector<CodedStage> fresh = NewStages(kNormalMode, 4);
  s->files.Write(kImportPath, SetFileOf(fresh));
  const auto before = s->files.ReadAll();
  s->commands.MenuImportStages();
  EXPECT_EQ(s->files.ReadAll(), FilesWithAppended(before, kNormalMode,
                                                  {{fresh[0], FreshOptimum(fresh[0])},
                                                   {fresh[1], FreshOptimum(fresh[1])}}));
  EXPECT_EQ(host.Messages(),
            std::vector<std::string>{TwoLines("ファイルの 4 面のうち 2 面を追加しました",
                                              "面の数が上限に達したので飛ばした面：2")});
  // Once full, an import says so before anything else.
  host.Clear();
  s->commands.MenuImportStages();
  EXPECT_EQ(host.Messages(), std::vector<std::string>{"これ以上面を作れません"});
  EXPECT_TRUE(host.Waits().empty());
}

// キャンセル during the third proof: the two stages appended before it stay, each saved whole.
TEST_F(StageExchange, CancellingAnImportKeepsTheStagesAlreadyAppended) {
  Start();
  const std::vector<CodedStage> fresh = NewStages(kVariantMode, 5);
  s->files.Write(kImportPath, SetFileOf(fresh));
  host.answerChoice = [](const std::vector<std::string>&) -> std::optional<int> { return 1; };
  host.cancelWaitAt = 2;
  const auto before = s->files.ReadAll();
  s->commands.MenuImportStages();
  EXPECT_EQ(s->files.ReadAll(), FilesWithAppended(before, kVariantMode,
                                                  {{fresh[0], FreshOptimum(fresh[0])},
                                                   {fresh[1], FreshOptimum(fresh[1])}}));
  EXPECT_EQ(host.Waits().size(), 3u);
  EXPECT_EQ(host.Messages(), std::vector<std::string>{TwoLines(
                                 "キャンセルしました。ファイルの 5 面のうち 2 面を追加しました",
                                 "調べていない面：3")});
  ExpectShown(kVariantMode, 261);
}

// A search that fails or stops undecided skips its stage; the import goes on.
TEST_F(StageExchange, AStageNotDecidedIsSkippedAndTheImportGoesOn) {
  Start();
  const std::vector<CodedStage> fresh = NewStages(kNormalMode, 3);
  s->files.Write(kImportPath, SetFileOf(fresh));
  int searches = 0;
  s->commands.SetQuestionSolver([&](const SearchQuestion& q, std::uint64_t budget,
                                    const std::atomic<bool>* cancel) -> solver::Result {
    if (++searches == 2) throw std::bad_alloc();
    if (searches == 3) return solver::Result{};  // undecided
    return SolveQuestion(q, budget, cancel);
  });
  const auto before = s->files.ReadAll();
  s->commands.MenuImportStages();
  EXPECT_EQ(s->files.ReadAll(),
            FilesWithAppended(before, kNormalMode, {{fresh[0], FreshOptimum(fresh[0])}}));
  EXPECT_EQ(host.Messages(),
            std::vector<std::string>{TwoLines("ファイルの 3 面のうち 1 面を追加しました",
                                              "調べきれなかったので飛ばした面：2")});
}

// A file the reader refuses, a file dialog or a mode question left: nothing changes, and only a
// refused file says why, naming the file and the reader's fault.
TEST_F(StageExchange, AnImportThatDoesNotStartChangesNothing) {
  const struct {
    const char* what;
    std::optional<std::string> file;  // the file's bytes; none for a missing file
    bool chooseFile = true;
    bool chooseMode = true;
    std::vector<std::string> messages;
  } cases[] = {
      {"not a number",
       "2\r\n1\r\n0,0,x\r\n",
       true,
       true,
       {ImportRefusedText(kImportPath, "3 行目に数値でない値があります。")}},
      {"too short",
       "2\r\n1\r\n",
       true,
       true,
       {ImportRefusedText(kImportPath, "ファイルが途中で終わっています（値が足りません）。")}},
      {"a cell code of 4",
       SetFileOf({StageOf(kNormalMode, 1, {"4", "0", "0", "0", "0", "0"})}),
       true,
       true,
       {ImportRefusedText(kImportPath, "3 行目のマスの値 4 が 0～3 の範囲にありません。")}},
      {"missing",
       std::nullopt,
       true,
       true,
       {ImportRefusedText(kImportPath, "ファイルが見つからないか、開けません。")}},
      {"no file chosen", SetFileOf({}), false, true, {}},
      {"no mode chosen", SetFileOf({}), true, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    if (c.file) s->files.Write(kImportPath, *c.file);
    if (!c.chooseFile) host.answerFile.reset();
    if (!c.chooseMode)
      host.answerChoice = [](const std::vector<std::string>&) -> std::optional<int> { return {}; };
    const auto files = s->files.ReadAll();
    const Form1State window = s->game.form;
    const PlayState play = s->game.play;
    s->commands.MenuImportStages();
    EXPECT_EQ(host.Messages(), c.messages);
    EXPECT_TRUE(host.Waits().empty());
    EXPECT_EQ(s->files.ReadAll(), files);
    EXPECT_EQ(s->game.form, window);
    EXPECT_EQ(s->game.play.CurrentStage, play.CurrentStage);
  }
}

// The current mode's set, byte for byte as the game writes its own set file; nothing else is
// written. A failed write names the file and leaves what was there.
TEST_F(StageExchange, ExportWritesTheCurrentSetAsItsOwnFile) {
  Start();
  host.answerFile = kExportPath;
  for (const std::int32_t mode : kModes) {
    s->game.play.PlayMode = mode;
    const auto files = s->files.ReadAll();
    s->commands.MenuExportStages();
    ASSERT_EQ(host.events.size(), 2u);
    EXPECT_TRUE(host.events[0].file.forSaving);
    EXPECT_EQ(host.events[0].file.title, "面を書き出す");
    EXPECT_EQ(host.events[0].file.suggestedName,
              mode == kNormalMode ? "MENDATA1.txt" : "MENDATA2.txt");
    EXPECT_EQ(s->files.Read(kExportPath), files[mode == kNormalMode ? 0 : 1]);
    EXPECT_EQ(host.Messages(), std::vector<std::string>{
                                   ExportDoneText(mode == kNormalMode ? 120 : 60, kExportPath)});
    EXPECT_EQ(s->files.ReadAll(), files);
    EXPECT_EQ(s->files.Count(), 7u);
    host.Clear();
  }
  s->files.RefuseWrites(kExportPath);
  s->game.play.PlayMode = kNormalMode;
  s->commands.MenuExportStages();
  EXPECT_EQ(host.Messages(),
            std::vector<std::string>{ExportFailedText(kExportPath, "ファイルに書き込めません。")});
  EXPECT_EQ(s->files.Read(kExportPath), s->files.Read("MENDATA2.txt"));
  // An exported set read back in: every stage is already there.
  host.Clear();
  host.answerFile = kExportPath;
  host.answerChoice = [](const std::vector<std::string>&) -> std::optional<int> { return 1; };
  s->commands.MenuImportStages();
  EXPECT_EQ(host.Messages(),
            std::vector<std::string>{TwoLines("ファイルの 60 面のうち 0 面を追加しました",
                                              "同じ面があるので飛ばした面：60")});
}

// On a data folder on disk: an export writes its file whole, replaces one that is there, refuses
// the game's own files (by their names or through a link) and a place it cannot write, leaving
// every file as it was; an import reads a file as the set files are read, naming its faults.
TEST(StageSetFilesAt, AreWrittenAndReadBesideTheDataFolder) {
  namespace fs = std::filesystem;
  testing::DataFolder folder, elsewhere;
  folder.WriteShipped();
  DataFolderFiles files(folder.Path());
  const auto data = std::make_unique<KeptData>();
  ASSERT_FALSE(files.LoadData(*data));
  const auto six = folder.ReadAll();

  const std::string target = elsewhere.Path() + "set.txt";
  elsewhere.Write("set.txt", "an older file");
  ASSERT_FALSE(files.WriteStageSetFileAt(target, *data, kVariantMode));
  EXPECT_EQ(elsewhere.Read("set.txt"), six[1]);
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere.Path()), fs::directory_iterator()), 1);

  fs::create_symlink(folder.Path() + "BEST1.txt", elsewhere.Path() + "link.txt");
  for (const std::string& own : {folder.Path() + "MENDATA1.txt", folder.Path() + "MYDATA2.txt",
                                 folder.Path() + "./BEST2.txt", elsewhere.Path() + "link.txt"}) {
    const std::optional<FileFault> fault = files.WriteStageSetFileAt(own, *data, kNormalMode);
    ASSERT_TRUE(fault) << own;
    EXPECT_EQ(fault->path, own);
    EXPECT_EQ(fault->reason, "ゲームのデータファイルです。別の名前を選んで下さい。");
  }
  const std::optional<FileFault> nowhere =
      files.WriteStageSetFileAt(elsewhere.Path() + "no folder/set.txt", *data, kNormalMode);
  ASSERT_TRUE(nowhere);
  EXPECT_EQ(nowhere->reason, "ファイルに書き込めません。");
  EXPECT_TRUE(files.WriteStageSetFileAt(elsewhere.Path(), *data, kNormalMode));
  EXPECT_EQ(folder.ReadAll(), six);
  EXPECT_EQ(elsewhere.Read("set.txt"), six[1]);

  const auto read = std::make_unique<KeptData>();
  ASSERT_FALSE(files.ReadStageSetFileAt(target, *read));
  EXPECT_EQ(read->NormalStageCount, 60);
  EXPECT_EQ(CodedStageOfSlot(*read, 60, kVariantMode), CodedStageOfSlot(*data, 260, kVariantMode));
  for (const auto& [path, reason] :
       {std::pair{elsewhere.Path() + "missing.txt", "ファイルが見つからないか、開けません。"},
        {elsewhere.Path(), "通常のファイルではありません（フォルダ、パイプ、装置など）。"}}) {
    const std::optional<FileFault> fault = files.ReadStageSetFileAt(path, *read);
    ASSERT_TRUE(fault) << path;
    EXPECT_EQ(fault->path, path);
    EXPECT_EQ(fault->reason, reason);
  }
}

}  // namespace
}  // namespace rirezur2
