#pragma once

// The main window's side labels and menu commands: stepping through the stages of the current
// mode, starting from the first or the first uncleared stage, the dialogs, the editor, the version
// message and quitting. Plain C++: dialogs and boxes go through the host.

#include <cstdint>

#include "commands/hint.h"
#include "core/game.h"
#include "editor/stage_editor.h"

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
  void MenuHint();               // メニューヒント (commands/hint.cpp)
  [[noreturn]] void MenuQuit();  // メニュー終了
  void MenuMode();               // メニューモード
  void MenuPieces();             // メニュー駒変更
  void MenuEditor();             // メニューエディタ
  void MenuRules();              // メニュールール
  void MenuVersion();            // メニューバージョン

  // The distinct positions a hint may search besides its memory limit (no limit unless set).
  void SetHintPositionBudget(std::uint64_t positions) { hintPositionBudget_ = positions; }

 private:
  Game& game_;
  StageEditor& editor_;
  std::uint64_t hintPositionBudget_;
  HintLine hintLine_;  // the best play of the last hint, to answer the next from
};

// The version message: its text and its title.
inline constexpr const char* kVersionText = "\r\n\r\n2001年11月11日～25日作成";
inline constexpr const char* kVersionTitle = "バージョン情報";

}  // namespace rirezur2
