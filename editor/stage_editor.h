#pragma once

// The stage editor: composes a new stage on the main window's board and appends it to the set of
// the current mode. While it is open, left clicks cycle a square through no square, empty square
// and belly-up piece, right clicks put a shell-up piece on a square or take it off again, and the
// 難易度 label cycles the level 1..5. The check of the composed stage, 調べる, asks the solver and
// so lives with the commands (commands/stage_check.h).

#include "core/game.h"

namespace rirezur2 {

// The message of a set that holds as many stages as its mode allows.
inline constexpr const char* kFullSetMessage = "これ以上面を作れません";

// Appends the stage in the slot after the set of the current mode (its cells and level written
// there) to that set: the count goes up by one, the stage gets `best` as its best record and no
// record of the player, not cleared, and the stage set, MYDATA and BEST files are rewritten, in
// this order. Returns the slot. A failed save is shown and ends the program. The set must not be
// full.
std::int32_t AppendStage(Game& game, PlayResult best);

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
  void EditSquare(ClickButton button) override;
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
