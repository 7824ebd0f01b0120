/*
 * Edits a new stage on the main window's own board. Opening takes the slot just after the current
 * mode's stages, blanks it and swaps the play controls for the editor's; board clicks that Game
 * forwards then change its squares. Registering raises the stage count and saves, while cancelling
 * leaves the count alone, so the slot stays outside the set. Both ways out close the panel, clear
 * EditorActive and show a stage.
 */
#include "editor/stage_editor.h"

namespace rirezur2 {

// The game keeps a plain pointer to this editor and must outlive it, since the destructor calls
// the game to clear that pointer.
StageEditor::StageEditor(Game& game) : game_(game) {
  game_.SetSquareEditor(this);
}

StageEditor::~StageEditor() {
  game_.SetSquareEditor(nullptr);
}

void StageEditor::SetStageMenusEnabled(bool enabled) {
  Form1MenuState& menu = game_.form.Menu;
  for (MenuItemState* item : {&menu.First, &menu.Continue, &menu.ChooseStage, &menu.StageList,
                              &menu.NewStage, &menu.Hint, &menu.Mode, &menu.Pieces}) {
    item->enabled = enabled;
  }
}

void StageEditor::OpenEditor() {
  GameModel& m = game_.model;
  Form1State& f = game_.form;
  // Tested before anything changes, so a full set leaves the play on screen as it was.
  if (StageCount(m, m.PlayMode) >= MaxStages(m.PlayMode)) {
    game_.host().MessageBox(kFullSetMessage, kProgramTitle);
    return;
  }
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
  // The slot is used but not yet counted; StageCount grows only in AppendStage.
  m.CurrentStage = LastSlot(m, m.PlayMode) + 1;
  game_.ShowStageNumber();
  for (int y = 1; y <= kBoardSize; ++y) {
    for (int x = 1; x <= kBoardSize; ++x) m.StageCells(m.CurrentStage, x, y) = CellNone;
  }
  m.StageLevel(m.CurrentStage) = 1;
  for (PictureState& image : f.Image1) {
    image.picture = kPictureNoSquare;
    image.visible = true;
  }
  game_.ShowLevel();
  f.Command1.visible = true;
  f.Command2.visible = true;
  f.Command3.visible = true;
  SetStageMenusEnabled(false);
}

void StageEditor::EditSquare(ClickButton button) {
  GameModel& m = game_.model;
  // Game sets CellX, CellY and CellIndex before it forwards the click. The reference writes
  // straight into the stage being made.
  std::int32_t& cell = m.StageCells(m.CurrentStage, m.CellX, m.CellY);
  std::int32_t c;
  if (button == ClickButton::Right) {
    // The right button puts a shell-up piece on any other square and empties one that already
    // holds it.
    c = cell == CellShellUp ? CellEmpty : CellShellUp;
  } else {
    // The left button steps through the codes in numeric order and wraps from CellBellyUp to
    // CellNone, so it relies on the codes being consecutive.
    c = cell + 1;
    if (c > CellBellyUp) c = CellNone;
  }
  cell = c;
  PictureState& image = game_.form.Image1.at(static_cast<std::size_t>(m.CellIndex));
  image.picture = c == CellNone ? kPictureNoSquare : c;
  image.visible = true;
}

void StageEditor::Label7Click() {
  GameModel& m = game_.model;
  if (m.EditorActive != 1) return;
  m.StageLevel(m.CurrentStage) += 1;
  // The level runs from 1 to 5; a click at 5 makes 6, which wraps to 1.
  if (m.StageLevel(m.CurrentStage) > 5) m.StageLevel(m.CurrentStage) = 1;
  game_.ShowLevel();
}

std::int32_t AppendStage(Game& game, PlayResult best) {
  GameModel& m = game.model;
  // The slot is worked out before StageCount grows, because the last slot moves with the count.
  // The stage's squares and level must already be in it.
  const std::int32_t s = LastSlot(m, m.PlayMode) + 1;
  StageCount(m, m.PlayMode) += 1;
  game.SaveStageSets();
  m.BestMoves(s) = best.moves;
  m.BestJumps(s) = best.jumps;
  m.MyMoves(s) = kNoRecord;
  m.MyJumps(s) = kNoRecord;
  m.StageCleared(s) = 0;
  for (int i = 1; i <= 99; ++i) m.MySolution(s, i).clear();
  // The BEST files go last: their count is the one in force at start-up, and a MYDATA file must
  // hold a block for each stage it counts. Stopped after any one file (the machine going down,
  // a failed write), the folder then still loads: without the new stage, or with it whole.
  game.SaveMyData();
  game.SaveBest();
  return s;
}

void StageEditor::Command1Click() {
  GameModel& m = game_.model;
  // The editor's CurrentStage is the very slot that AppendStage fills, as the mode menu is off
  // meanwhile, so ShowStage below opens the new stage.
  AppendStage(game_, {kNoRecord, kNoRecord});
  CloseEditorPanel();
  m.EditorActive = 0;
  game_.ShowStage();
}

void StageEditor::Command2Click() {
  GameModel& m = game_.model;
  CloseEditorPanel();
  m.EditorActive = 0;
  // The abandoned slot is not counted, so play goes to the mode's first stage, whichever was shown
  // before.
  m.CurrentStage = FirstSlot(m.PlayMode);
  game_.ShowStage();
}

// The record values, the clear mark, the square names and the solution list stay hidden here; both
// callers go on to ShowStage.
void StageEditor::CloseEditorPanel() {
  Form1State& f = game_.form;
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
