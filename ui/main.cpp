// RIREZUR2: turn every turtle shell-up by jumping turtles over each other.

#include <QApplication>

#include "core/game.h"
#include "editor/stage_editor.h"
#include "storage/data_files.h"
#include "storage/data_folder.h"
#include "ui/app_setup.h"
#include "ui/form1_commands.h"
#include "ui/main_window.h"
#include "ui/qt_host.h"
#include "ui/qt_look.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  rirezur2::SetUpApplication(app);
  QFont menuFont(rirezur2::GothicFamily());
  menuFont.setPixelSize(13);
  QApplication::setFont(menuFont);

  using namespace rirezur2;
  QtHost host;
  // The data files live in the program's own folder, or in the player's own when that one is
  // read-only (a system install).
  Game game(host, MyPath(ChooseDataFolder(ProgramFolder(), UserDataFolder())));
  StageEditor editor(game);
  Form1Commands commands(game, editor);
  MainWindow window(game, editor, commands);
  host.Attach(&game.model, &window);

  try {
    game.Form1Load();
  } catch (const ProgramEnded&) {
    return host.ExitStatus();
  }
  window.Mirror();
  window.show();
  return QApplication::exec();
}
