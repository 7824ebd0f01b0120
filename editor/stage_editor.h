#pragma once

// The stage editor: composes a new stage on the main window's board and appends it to the set of
// the current mode. While it is open, left clicks cycle a square through no square, empty square
// and belly-up piece, right clicks put a shell-up piece on a square or take it off again, and the
// 難易度 label cycles the level 1..5. The check of the composed stage, 調べる, asks the solver and
// so lives with the commands (commands/stage_check.h).

#include "core/game.h"

namespace rirezur2 {

class StageEditor : public SquareEditor {
 public:
  // Registers itself with the game for board clicks.
  explicit StageEditor(Game& game);
  ~StageEditor() override;
  StageEditor(const StageEditor&) = delete;
  StageEditor& operator=(const StageEditor&) = delete;

  void OpenEditor();  // メニューエディタ
  // Left: no square, empty square, belly-up piece and round again (a shell-up piece gives no
  // square). Right: a shell-up piece, or an empty square where one lay.
  void EditSquare(int k, ClickButton button) override;
  void Label7Click();    // 難易度
  void Command1Click();  // 登録
  void Command2Click();  // 取消
  void CloseEditorPanel();

 private:
  // The menu commands that would move away from the new slot are unavailable while it is open.
  void SetStageMenusEnabled(bool enabled);

  Game& game_;
};

}  // namespace rirezur2
