// RIREZUR2: turn every turtle shell-up by jumping turtles over each other.

#include <QAccessible>
#include <QApplication>

#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "core/host.h"
#include "storage/data_files.h"
#include "storage/data_folder.h"
#include "storage/resume_file.h"
#include "ui/app_setup.h"
#include "ui/between_runs.h"
#include "ui/command_line.h"
#include "ui/game_window.h"
#include "ui/process_setup.h"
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
  // Qt's own threads, and a file size limit that fails a save rather than kill the game.
  if (const auto status = PrepareProcess()) return *status;
  QtHost host;
  QApplication app(argc, argv);
  DisplayOpened();
  KeepQtThreads();
  // Qt fills its font database, the longest step before the window can be built, on a thread of
  // its own. Meanwhile this thread sets up the game's data and connects Qt's accessibility bridge
  // to the session bus, which the window's first accessible name would otherwise wait for.
  // Where no thread can be had (a limit on the player's processes), the window's first font fills
  // it here instead.
  std::jthread fonts;
  try {
    if (SpareThreadAtStart()) fonts = std::jthread([] { GothicFamily(); });
  } catch (const std::system_error&) {
  }
  SetUpApplication(app);
  QAccessible::isActive();

  // The data files live in the program's own folder, or in the player's own (always so in a
  // system install). Form1Load reads them.
  DataFolderChoice choice = ChooseDataFolder(ProgramFolder(), UserDataFolders(), kInstall);
  DataFolderFiles files(MyPath(choice.folder), std::move(choice.fault));
  SettingsAndStateFolder betweenRuns(UserStateFolder());
  const auto game = std::make_unique<GameWindow>(host, files, &betweenRuns);
  QFont menuFont(GothicFamily());
  menuFont.setPixelSize(13);
  QApplication::setFont(menuFont);
  // The start-up's first message box, or else the window, is the first thing drawn.
  if (!QtThreadsKept()) std::_Exit(kCannotStartStatus);
  try {
    game->Start();
  } catch (const ProgramEnded&) {
    return host.ExitStatus();
  }
  const int status = QApplication::exec();
  // The player quit (a fault ends with another status): the position may be kept for next time.
  if (status == 0) game->KeepPosition();
  return status;
}
