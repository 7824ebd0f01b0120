// RIREZUR2: turn every turtle shell-up by jumping turtles over each other.

#include <QApplication>

#include <memory>
#include <system_error>
#include <thread>

#include "commands/form1_commands.h"
#include "core/game.h"
#include "editor/stage_editor.h"
#include "storage/data_files.h"
#include "storage/data_folder.h"
#include "ui/app_setup.h"
#include "ui/command_line.h"
#include "ui/main_window.h"
#include "ui/qt_host.h"
#include "ui/qt_look.h"

namespace {

// A package's build never keeps the files in its program folder, whoever runs it.
constexpr rirezur2::Install kInstall =
    RIREZUR2_SYSTEM_INSTALL ? rirezur2::Install::System : rirezur2::Install::Portable;

}  // namespace

int main(int argc, char** argv) {
  using namespace rirezur2;
  // --help and --version, and a display to open, are answered before anything starts.
  if (const auto status = ReadCommandLine(argc, argv)) return *status;
  QtHost host;
  // The six files are read while Qt connects to the display and finds its fonts: a few
  // milliseconds of the start-up that the player no longer waits for. The reader makes no Qt
  // object: the first one made takes its thread for Qt's main thread, and the application object
  // on any other thread would then have no event loop. Nothing else touches the game until the
  // reader is done.
  std::unique_ptr<DataFolderFiles> files;
  std::unique_ptr<Game> game;
  const std::string programFolder = ProgramFolder();
  const auto readData = [&] {
    // The data files live in the program's own folder, or in the player's own (always so in a
    // system install).
    DataFolderChoice choice = ChooseDataFolder(programFolder, UserDataFolders(), kInstall);
    files = std::make_unique<DataFolderFiles>(MyPath(choice.folder), std::move(choice.fault));
    game = std::make_unique<Game>(host, *files);
    game->ReadDataAhead();
  };
  std::thread reader;
  try {
    reader = std::thread(readData);
  } catch (const std::system_error&) {
    // No thread to be had (a limit on the player's processes): the files are read here.
    readData();
  }

  QApplication app(argc, argv);
  DisplayOpened();
  SetUpApplication(app);
  QFont menuFont(GothicFamily());
  menuFont.setPixelSize(13);
  QApplication::setFont(menuFont);
  if (reader.joinable()) reader.join();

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
