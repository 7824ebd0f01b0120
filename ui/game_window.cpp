#include "ui/game_window.h"

namespace rirezur2 {

GameWindow::GameWindow(QtHost& host, Persistence& persistence)
    : game(host, persistence), editor(game), commands(game, editor), host_(host) {}

MainWindow& GameWindow::Start() {
  window.emplace(game, editor, commands);
  host_.Attach(&game, &*window);
  game.Form1Load();
  window->Mirror();
  window->show();
  return *window;
}

}  // namespace rirezur2
