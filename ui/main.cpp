// RIREZUR2: turn every turtle shell-up by jumping turtles over each other.

#include <QApplication>

#include <memory>
#include <thread>

#include "commands/form1_commands.h"
#include "core/game.h"
#include "editor/stage_editor.h"
#include "storage/data_files.h"
#include "storage/data_folder.h"
#include "ui/app_setup.h"
#include "ui/main_window.h"
#include "ui/qt_host.h"
#include "ui/qt_look.h"

int main(int argc, char** argv) {
  using namespace rirezur2;
  QtHost host;
  // The six files are read while Qt connects to the display and finds its fonts: a few
  // milliseconds of the start-up that the player no longer waits for. The reader uses Qt Core's
  // file classes only, and nothing else touches the game until it is done.
  std::unique_ptr<DataFolderFiles> files;
  std::unique_ptr<Game> game;
  const std::string programFolder = ProgramFolder();
  std::thread reader([&] {
    // The data files live in the program's own folder, or in the player's own when that one is
    // read-only (a system install).
    files = std::make_unique<DataFolderFiles>(
        MyPath(ChooseDataFolder(programFolder, UserDataFolder())));
    game = std::make_unique<Game>(host, *files);
    game->ReadDataAhead();
  });

  QApplication app(argc, argv);
  SetUpApplication(app);
  QFont menuFont(GothicFamily());
  menuFont.setPixelSize(13);
  QApplication::setFont(menuFont);
  reader.join();

  StageEditor editor(*game);
  Form1Commands commands(*game, editor);
  MainWindow window(*game, editor, commands);
  host.Attach(&game->model, &window);

  try {
    game->Form1Load();
  } catch (const ProgramEnded&) {
    return host.ExitStatus();
  }
  window.Mirror();
  window.show();
  return QApplication::exec();
}
