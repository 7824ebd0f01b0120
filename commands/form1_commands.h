#pragma once

// The main window's side labels and menu commands: stepping through the stages of the current
// mode, starting from the first or the first uncleared stage, the dialogs and the stage list, the
// hint (commands/hint.cpp), the new stage (commands/new_stage.cpp), the editor and its check
// (commands/stage_check.cpp), the version message and quitting, and the stages that travel
// between players by their codes and by stage set files (commands/stage_exchange.cpp). Plain C++:
// dialogs, boxes, the clipboard and the waits for the solver go through the host.

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

#include "commands/hint.h"
#include "commands/new_stage.h"
#include "commands/replay.h"
#include "core/game.h"
#include "editor/stage_editor.h"
#include "model/stage_code.h"

namespace rirezur2 {

class Form1Commands {
 public:
  Form1Commands(Game& game, StageEditor& editor);

  void Label5Click();  // ＢＡＣＫ
  void Label6Click();  // ＮＥＸＴ

  void MenuFirst();              // メニュー最初
  void MenuContinue();           // メニュー続き
  void MenuChooseStage();        // メニュー面選択
  void MenuStageList();          // メニュー一覧: the stage list Form6
  void MenuNewStage();           // メニュー新しい面 (commands/new_stage.cpp)
  void MenuHint();               // メニューヒント (commands/hint.cpp)
  [[noreturn]] void MenuQuit();  // メニュー終了
  void MenuMode();               // メニューモード
  void MenuPieces();             // メニュー駒変更
  void MenuEditor();             // メニューエディタ
  void MenuRules();              // メニュールール
  void MenuVersion();            // メニューバージョン
  // 調べる: the editor's check of its stage by the solver (commands/stage_check.cpp).
  void Command3Click();

  // Beside the window's design (commands/play_commands.cpp, commands/replay.cpp):
  void MenuRedo();        // メニュー進める: １手進める
  void MenuReplayMine();  // メニュー自分の解答: the player's recorded solution, replayed
  void MenuReplayBest();  // メニュー最善の解答: a best line from the solver, replayed
  void MenuResume();      // メニュー前回の続き: 前回の続きから始める on or off
  void MenuLandings();    // メニュー行き先: 行き先を表示 on or off
  // A replay's steps and its end. The window ends a replay before any other command runs: the
  // position in play comes back, and then the command acts on it.
  bool Replaying() const;
  void ReplayNext();
  void ReplayBack();
  void EndReplay();
  // The stages that travel between players (commands/stage_exchange.cpp).
  void MenuCopyCode();      // メニューコピー: the code of the stage shown, to the clipboard
  void MenuPasteCode();     // メニュー貼り付け: the clipboard's code, proven and appended
  void MenuImportStages();  // メニュー読み込み: a stage set file's stages, proven and appended
  void MenuExportStages();  // メニュー書き出し: the current set, to a stage set file

  // The distinct positions a hint or a check may search besides its memory limit (no limit
  // unless set).
  void SetSearchPositionBudget(std::uint64_t positions) { searchPositionBudget_ = positions; }
  void SetNewStageSettings(NewStageSettings settings) { newStageSettings_ = std::move(settings); }

  // The search behind a hint and a check (SolveQuestion unless a test sets another); it runs away
  // from the window's thread, through the host's Wait.
  void SetQuestionSolver(QuestionSolver solve) { questionSolver_ = std::move(solve); }

 private:
  // Marks the time a command waits for work off the window's thread: the hint and the new stage
  // do nothing then.
  class Waiting;
  // The stage that the generator made for Form7's level: appended to the set of the current mode,
  // which saves the stage set, MYDATA and BEST files (Game::AppendStage), and shown.
  void SaveAndShowNewStage(const solver::GeneratedStage& stage);

  // The stage of a slot of a mode's set shown, the mode switched as モード変更 switches it.
  void ShowSlotOfMode(std::int32_t mode, std::int32_t slot);
  // A proven stage appended to the set of its mode, which becomes the current mode; its slot.
  std::int32_t AppendCodedStage(const CodedStage& stage, PlayResult best);
  // An import under way, and its steps: the proof of a stage off the window's thread, and what
  // becomes of it on the window's thread.
  struct Import;
  void RunImport(Import& run);
  void ProveImported(Import& run, int i, const std::atomic<bool>& cancel) const;
  void TakeImported(Import& run, int i);

  Game& game_;
  StageEditor& editor_;
  std::uint64_t searchPositionBudget_;
  QuestionSolver questionSolver_ = &SolveQuestion;
  NewStageSettings newStageSettings_;
  int newStageLevel_ = kFirstNewStageLevel;  // the level chosen last in Form7
  bool waiting_ = false;
  HintLine hintLine_;  // the best play of the last hint, to answer the next from
  Replay replay_;
};

class Form1Commands::Waiting {
 public:
  explicit Waiting(bool& waiting) : waiting_(waiting) { waiting_ = true; }
  ~Waiting() { waiting_ = false; }
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;

 private:
  bool& waiting_;
};

// The version message: its text and its title.
inline constexpr const char* kVersionText = "\r\n\r\n2001年11月11日～25日作成";
inline constexpr const char* kVersionTitle = "バージョン情報";

}  // namespace rirezur2
