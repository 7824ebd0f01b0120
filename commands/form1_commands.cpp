/*
 * Steps through the stages of the current mode and opens the dialogs. A handler changes
 * CurrentStage, or lets a dialog change the play state shared through game_, and ShowStage then
 * brings the window in line with it. CurrentStage is a slot number that has to lie between
 * FirstSlot and LastSlot of PlayMode, so a change of mode has to move it too.
 */
#include "commands/form1_commands.h"

#include "commands/hint.h"

namespace rirezur2 {

Form1Commands::Form1Commands(Game& game, StageEditor& editor)
    : game_(game),
      editor_(editor),
      searchPositionBudget_(kSearchPositionBudget),
      newStageSettings_(NewStageSettings::Default()) {}

void Form1Commands::Label5Click() {
  PlayState& m = game_.play;
  m.CurrentStage -= 1;
  // The slots form a ring: one step below the first goes to the last, and Label6Click closes it
  // the other way.
  if (m.CurrentStage < FirstSlot(m.PlayMode)) m.CurrentStage = LastSlot(game_.data, m.PlayMode);
  game_.ShowStage();
}

void Form1Commands::Label6Click() {
  PlayState& m = game_.play;
  m.CurrentStage += 1;
  if (m.CurrentStage > LastSlot(game_.data, m.PlayMode)) m.CurrentStage = FirstSlot(m.PlayMode);
  game_.ShowStage();
}

void Form1Commands::MenuFirst() {
  if (!game_.form.Menu.First.enabled) return;
  game_.play.CurrentStage = FirstSlot(game_.play.PlayMode);
  game_.ShowStage();
}

void Form1Commands::MenuContinue() {
  if (!game_.form.Menu.Continue.enabled) return;
  PlayState& m = game_.play;
  // If no slot is uncleared, the loop runs out and the stage in play stays as it is.
  for (int slot = FirstSlot(m.PlayMode); slot <= LastSlot(game_.data, m.PlayMode); ++slot) {
    if (game_.data.StageCleared(slot) == 0) {
      m.CurrentStage = slot;
      game_.ShowStage();
      return;
    }
  }
}

void Form1Commands::MenuChooseStage() {
  if (!game_.form.Menu.ChooseStage.enabled) return;
  game_.host().ShowDialog(Dialog::Form2);
  game_.ShowStage();
}

void Form1Commands::MenuStageList() {
  if (!game_.form.Menu.StageList.enabled) return;
  if (game_.host().ShowDialog(Dialog::Form6)) game_.ShowStage();
}

void Form1Commands::MenuQuit() {
  EndProgram(game_.host(), 0);
}

void Form1Commands::MenuMode() {
  if (!game_.form.Menu.Mode.enabled) return;
  game_.host().ShowDialog(Dialog::Form3);
  // Form3 may have switched PlayMode, and the old slot number belongs to the set of the mode
  // before.
  game_.play.CurrentStage = FirstSlot(game_.play.PlayMode);
  game_.ShowStage();
}

void Form1Commands::MenuPieces() {
  if (!game_.form.Menu.Pieces.enabled) return;
  game_.host().ShowDialog(Dialog::Form5);
  game_.ShowStage();
}

void Form1Commands::MenuEditor() {
  editor_.OpenEditor();
}

void Form1Commands::MenuRules() {
  game_.host().ShowDialog(Dialog::Form4);
}

void Form1Commands::MenuVersion() {
  game_.host().MessageBox(kVersionText, kVersionTitle);
}

}  // namespace rirezur2
