#pragma once

// Which folder holds the six data files. The game decides it once at start-up and passes it on.

#include <array>
#include <string>

namespace rirezur2 {

// The six files of a data folder, in the order they are loaded.
inline constexpr std::array<const char*, 6> kDataFiles = {
    "MENDATA1.txt", "MENDATA2.txt", "BEST1.txt", "BEST2.txt", "MYDATA1.txt", "MYDATA2.txt"};

// The folder of the running program file.
std::string ProgramFolder();

// The player's own folder for the six files: $XDG_DATA_HOME/rirezur2, by default
// ~/.local/share/rirezur2. Empty when the system names no such place (no home folder).
std::string UserDataFolder();

// The folder whose six files the game reads and writes:
// - the program's folder when the player may write it (a build folder or a portable install);
// - otherwise `userFolder`. On the first start, while it holds none of the six files, they are
//   copied there from the program's folder, each replaced atomically; a folder that holds some of
//   them is taken as it is, and a missing one is then reported by the loader.
// When `userFolder` is empty or cannot be made or filled (nothing of the copy is left behind), the
// program's folder, where the first save then names the file it cannot write.
std::string ChooseDataFolder(const std::string& programFolder, const std::string& userFolder);

}  // namespace rirezur2
