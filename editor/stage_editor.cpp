/*
 * Composes a new stage directly in the kept data, with no separate draft: OpenEditor moves
 * CurrentStage to the slot from NextSlot and blanks it, and board and level clicks then write to
 * that slot. Command1Click appends the stage and Command2Click leaves without appending; both
 * close the panel, clear EditorActive and show a stage again.
 */
#include "editor/stage_editor.h"

namespace rirezur2 {

StageEditor::StageEditor(Game& game) : game_(game) {
  game_.SetSquareEditor(this);
}

StageEditor::~StageEditor() {
  // The game holds a plain pointer to this editor, so it must be dropped before the editor is
  // gone.
  game_.SetSquareEditor(nullptr);
}

void StageEditor::SetStageMenusEnabled(bool enabled) {
  Form1MenuState& menu = game_.form.Menu;
  for (MenuItemState* item : {&menu.First, &menu.Continue, &menu.ChooseStage, &menu.StageList,
                              &menu.NewStage, &menu.Hint, &menu.Mode, &menu.Pieces}) {
    item->enabled = enabled;
  }
  // Of the stages that travel by code and by file, copying alone applies to the board composed.
  for (MenuItemState* item : {&menu.Paste, &menu.Import, &menu.Export}) item->enabled = enabled;
}

void StageEditor::OpenEditor() {
  KeptData& data = game_.data;
  PlayState& m = game_.play;
  Form1State& f = game_.form;
  // Leaves before anything has changed, so the stage in play stays as it was.
  if (!game_.RoomForStage()) return;
  m.EditorActive = 1;
  for (LabelState* label :
       {&f.Label3, &f.Label5, &f.Label6, &f.Label9, &f.Label10, &f.Label11, &f.Label12, &f.Label13,
        &f.Label14, &f.Label15, &f.Label16, &f.Label18, &f.Label19, &f.Label20}) {
    label->visible = false;
  }
  f.Image2.visible = false;
  for (LabelState& label : f.Label17) {
    label.caption.clear();
    label.visible = false;
  }
  for (LabelState& label : f.Label2) {
    label.caption.clear();
    label.visible = false;
  }
  // Must come before the clearing below, which would otherwise blank the stage just played.
  m.CurrentStage = NextSlot(data, m.PlayMode);
  game_.ShowStageNumber();
  // A cancelled composition leaves its squares in the slot, so they are cleared on each opening.
  for (int y = 1; y <= kBoardSize; ++y) {
    for (int x = 1; x <= kBoardSize; ++x) data.StageCells(m.CurrentStage, x, y) = CellNone;
  }
  data.StageLevel(m.CurrentStage) = 1;
  for (PictureState& image : f.Image1) {
    image.picture = kPictureNoSquare;
    image.visible = true;
  }
  game_.ShowLevel();
  f.Command1.visible = true;
  f.Command2.visible = true;
  f.Command3.visible = true;
  SetStageMenusEnabled(false);
  game_.ShowPlayCommands();
  game_.ShowLandingMarks();
}

void StageEditor::EditSquare(int k, ClickButton button) {
  std::int32_t& cell = game_.data.StageCells(game_.play.CurrentStage, ColumnOf(k), RowOf(k));
  std::int32_t c;
  if (button == ClickButton::Right) {
    c = cell == CellShellUp ? CellEmpty : CellShellUp;
  } else {
    // Belly-up 2 becomes 3 and shell-up 3 becomes 4; both exceed CellBellyUp and wrap to no
    // square.
    c = cell + 1;
    if (c > CellBellyUp) c = CellNone;
  }
  cell = c;
  // The letters that 調べる showed are those of the stage it checked, no longer of this one.
  for (LabelState& name : game_.form.Label2) {
    name.caption.clear();
    name.visible = false;
  }
  PictureState& image = game_.form.Image1.at(static_cast<std::size_t>(k));
  image.picture = c == CellNone ? kPictureNoSquare : c;
  image.visible = true;
}

void StageEditor::Label7Click() {
  // Outside the editor a click would change the level of the stage being played.
  if (game_.play.EditorActive != 1) return;
  std::int32_t& level = game_.data.StageLevel(game_.play.CurrentStage);
  level += 1;
  if (level > 5) level = 1;
  game_.ShowLevel();
}

void StageEditor::Command1Click() {
  game_.AppendStage({kNoRecord, kNoRecord});
  CloseEditorPanel();
  game_.play.EditorActive = 0;
  game_.ShowStage();
}

void StageEditor::Command2Click() {
  PlayState& m = game_.play;
  CloseEditorPanel();
  m.EditorActive = 0;
  // The stage shown before opening is not remembered, so play returns to the first slot of the
  // mode.
  m.CurrentStage = FirstSlot(m.PlayMode);
  game_.ShowStage();
}

void StageEditor::CloseEditorPanel() {
  Form1State& f = game_.form;
  // Shows fewer labels than OpenEditor hid: 12, 13, 15 and 16 are not turned on here.
  for (LabelState* label : {&f.Label3, &f.Label5, &f.Label6, &f.Label9, &f.Label10, &f.Label11,
                            &f.Label14, &f.Label18, &f.Label19, &f.Label20}) {
    label->visible = true;
  }
  f.Command1.visible = false;
  f.Command2.visible = false;
  f.Command3.visible = false;
  SetStageMenusEnabled(true);
}

}  // namespace rirezur2
