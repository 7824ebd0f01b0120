/*
 * Carries out the stage-stepping labels and menu items on the shared Game. A handler typically
 * changes the model's CurrentStage or lets a modal dialog run, then calls ShowStage to bring the
 * form up to date. Normal stages occupy slots from 1, the other mode's slots from 201. Most menu
 * handlers first return if their item is disabled.
 */
#include "ui/form1_commands.h"

#include "ui/hint.h"

namespace rirezur2 {

Form1Commands::Form1Commands(Game& game, StageEditor& editor)
    : game_(game), editor_(editor), hintPositionBudget_(kHintPositionBudget) {}

void Form1Commands::Label5Click() {
  GameModel& m = game_.model;
  m.CurrentStage -= 1;
  if (m.PlayMode == kNormalMode) {
    if (m.CurrentStage < 1) m.CurrentStage = m.NormalStageCount;
  } else {
    // With 30 variant stages, stepping back from 201 gives 200, which wraps to 230.
    if (m.CurrentStage < 201) m.CurrentStage = 200 + m.VariantStageCount;
  }
  game_.ShowStage();
}

void Form1Commands::Label6Click() {
  GameModel& m = game_.model;
  m.CurrentStage += 1;
  if (m.PlayMode == kNormalMode) {
    if (m.CurrentStage > m.NormalStageCount) m.CurrentStage = 1;
  } else {
    if (m.CurrentStage > 200 + m.VariantStageCount) m.CurrentStage = 201;
  }
  game_.ShowStage();
}

void Form1Commands::MenuFirst() {
  if (!game_.form.Menu.First.enabled) return;
  game_.model.CurrentStage = FirstSlotOfMode(game_.model.PlayMode);
  game_.ShowStage();
}

void Form1Commands::MenuContinue() {
  if (!game_.form.Menu.Continue.enabled) return;
  GameModel& m = game_.model;
  const int first = FirstSlotOfMode(m.PlayMode);
  const int last = m.PlayMode == kNormalMode ? m.NormalStageCount : 200 + m.VariantStageCount;
  // Picks the lowest uncleared slot of the current mode; when all are cleared, the stage stays as
  // it is.
  for (int slot = first; slot <= last; ++slot) {
    if (m.StageCleared(slot) == 0) {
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
  // Redraws only if the dialog reports true.
  if (game_.host().ShowDialog(Dialog::Form6)) game_.ShowStage();
}

void Form1Commands::MenuQuit() {
  EndProgram(game_.host(), 0);
}

void Form1Commands::MenuMode() {
  if (!game_.form.Menu.Mode.enabled) return;
  game_.host().ShowDialog(Dialog::Form3);
  // Read after the dialog closes, since PlayMode may have changed; the old slot could lie outside
  // the new mode's range.
  game_.model.CurrentStage = FirstSlotOfMode(game_.model.PlayMode);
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
