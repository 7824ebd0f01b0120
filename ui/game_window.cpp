/*
 * Joins game, editor, commands and window, and carries the menu options and the position in play
 * from run to run; Start must come first, as the window does not exist before it.
 */
#include "ui/game_window.h"

namespace rirezur2 {

GameWindow::GameWindow(QtHost& host, Persistence& persistence, BetweenRuns* betweenRuns)
    : game(host, persistence),
      editor(game),
      commands(game, editor),
      host_(host),
      betweenRuns_(betweenRuns) {}

MainWindow& GameWindow::Start() {
  window.emplace(game, editor, commands);
  host_.Attach(&game, &*window);
  if (betweenRuns_ != nullptr) {
    const PlayOptions options = betweenRuns_->LoadOptions();
    game.form.Menu.Resume.checked = options.resume;
    game.form.Menu.Landings.checked = options.landings;
    window->onOptionsChanged = [this] { SaveOptions(); };
  }
  game.Form1Load();
  // Runs after Form1Load, so a kept position replaces the stage the start-up chose, and before
  // Mirror, so the widgets show only the result.
  if (betweenRuns_ != nullptr && game.form.Menu.Resume.checked) {
    if (const std::optional<ResumePosition> position = betweenRuns_->LoadPosition())
      game.Resume(*position);
  }
  window->Mirror();
  window->show();
  return *window;
}

void GameWindow::KeepPosition() {
  if (betweenRuns_ == nullptr || !game.form.Menu.Resume.checked) return;
  commands.EndReplay();
  betweenRuns_->SavePosition(game.PositionToResume());
}

// Reached only through the callback that Start sets when betweenRuns_ is given, so the pointer is
// not null here.
void GameWindow::SaveOptions() {
  const Form1MenuState& menu = game.form.Menu;
  betweenRuns_->SaveOptions(PlayOptions{menu.Resume.checked, menu.Landings.checked});
  if (!menu.Resume.checked) betweenRuns_->SavePosition(std::nullopt);
}

}  // namespace rirezur2
