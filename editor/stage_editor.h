#pragma once

// The stage editor: composes a new stage on the main window's board and appends it to the set of
// the current mode. While it is open, board clicks cycle a square through no square, empty square
// and belly-up piece, and the 難易度 label cycles the level 1..5.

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
  void EditSquare() override;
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
