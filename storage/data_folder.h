#pragma once

// Which folder holds the six data files (storage/data_files.h names them). The game decides it
// once at start-up, after the application object stands, and passes it on.
//
// Everything here is plain file system work, without Qt's objects (ProgramFolder asks the
// application object where there is one), so that it may run on any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/persistence.h"

namespace rirezur2 {

// The folder of the running program file.
std::string ProgramFolder();

// The home folder of the user's account; empty when it cannot be told.
std::string AccountHome();

// How the program is installed, which decides whether it may keep the files in its own folder.
enum class Install {
  // A build folder or a portable install: its own folder where the player may write it, else the
  // player's own.
  Portable,
  // A system install (the package): always the player's own folder, for every user, root
  // included, so that the program's folder stays as the package left it.
  System,
};

// The places of the player's own folder, in the order they are tried: $XDG_DATA_HOME/rirezur2
// where XDG_DATA_HOME is an absolute path (a relative one is ignored, as the base directory rules
// of freedesktop.org say), then $HOME/.local/share/rirezur2. `home` empty or relative gives no
// second place. Each without a trailing separator.
std::vector<std::string> UserDataFolders(std::string_view xdgDataHome, std::string_view home);
// The same from the environment; HOME unset or relative is taken from the user's account.
std::vector<std::string> UserDataFolders();

struct DataFolderChoice {
  std::string folder;
  // Set when no folder could be had for the player: the folder tried last and why it failed, for
  // the start-up to show before it ends. `folder` is then of no use.
  std::optional<FileFault> fault;
};

// Whether `folder` may hold the player's records: a folder that the player (the effective user)
// owns and may write, and that no one else may (no write bit for the group or others). Anyone
// else who may write it could put a link there for the player's next save to follow, or change
// the records under the player's hands.
bool IsThePlayersOwnFolder(const std::string& folder);

// The folder whose six files the game reads and writes:
// - a portable install's own folder when it is the player's own (IsThePlayersOwnFolder);
// - otherwise the first of `userFolders` that is or can be made a folder. Its parent folders are
//   made as needed. On the first start, while the player's folder does not exist, the six files
//   are copied into a new folder beside it, which then takes its name in one step: a copy cut
//   short leaves no player's folder, and the next start copies again (and clears away what the
//   cut left). A folder that holds some of the six, each byte for byte the program's own (a copy
//   made one file at a time and cut short), or none of them, is completed; one that holds others
//   is taken as it is, and the loader names the file that is missing. A place that is no folder
//   (a plain file, a link to nothing, a plain file on its way) is passed over.
// - the program's folder when one of its six files cannot be read for the copy, so that the
//   loader names it;
// - a fault naming the place and the reason where a place that is or could be a folder cannot be
//   made or written (no right to write, a read-only or full disk): the next place is not tried,
//   so that the records are never split between two folders by a passing fault;
// - when no place of `userFolders` serves, a fault naming the last one tried and the reason.
DataFolderChoice ChooseDataFolder(const std::string& programFolder,
                                  const std::vector<std::string>& userFolders, Install install);

}  // namespace rirezur2
