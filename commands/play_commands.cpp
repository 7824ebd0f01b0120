// The commands of play beside the window's design: １手進める, and the two options of the
// オプション menu, 前回の続きから始める and 行き先を表示, which are checked or not. The window
// keeps the options from run to run; the game only reads them from the menu's state.

#include "commands/form1_commands.h"

namespace rirezur2 {

void Form1Commands::MenuRedo() {
  if (!game_.form.Menu.Redo.enabled || replay_.Active()) return;
  game_.RedoJump();
}

void Form1Commands::MenuResume() {
  MenuItemState& item = game_.form.Menu.Resume;
  item.checked = !item.checked;
}

void Form1Commands::MenuLandings() {
  MenuItemState& item = game_.form.Menu.Landings;
  item.checked = !item.checked;
  game_.ShowLandingMarks();
}

}  // namespace rirezur2
