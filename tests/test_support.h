#pragma once

// Small fixtures shared by the tests: a temporary data folder, and stages written as rows of
// cell codes ("031200" is row y with columns x = 1..6).

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/play_state.h"
#include "model/kept_data.h"
#include "model/notation.h"
#include "storage/data_files.h"

namespace rirezur2::testing {

using Rows = std::array<const char*, 6>;

// Stores rows of codes as the starting board of a slot.
void SetStage(KeptData& data, int slot, const Rows& rows, int level = 1);
// The current working board as rows of codes.
std::array<std::string, 6> BoardRows(const PlayState& play);
// Shows `slot`, of the normal set or (past its slots) of the variant set, in its own mode.
void ShowSlot(Game& game, std::int32_t slot);
// A proven best line of the stage shown, from its start; a test failure where there is none.
std::vector<Jump> BestLineOfShown(const Game& game);

// A fresh folder under the system's temporary folder, removed with the object.
class DataFolder {
 public:
  DataFolder();
  ~DataFolder();
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  // The folder, ending with the separator (as MyPath gives it).
  std::string Path() const;
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // Copies the six shipped data files into the folder.
  void WriteShipped() const;
  // All six files, by name.
  std::array<std::string, 6> ReadAll() const;

 private:
  std::filesystem::path dir_;
};

// The shipped data folder of the source tree.
std::filesystem::path ShippedDataFolder();

// The bytes of one of the shipped data files.
std::string ReadShippedFile(const std::string& name);

// An empty set file ("0") for every one of the six files, in a DataFolder or in MemoryFiles.
template <class Files>
void WriteEmptySets(Files& files) {
  for (const char* name : kDataFiles) files.Write(name, "0\r\n");
}

// The bytes of address space this process takes now, as an address-space limit counts them.
std::uint64_t AddressSpaceInUse();

// `text` written `n` times.
std::string Repeat(const std::string& text, int n);

// The text of `count` stage blocks with empty records for a MYDATA file.
std::string EmptyMyDataBlocks(int count);

// A shell command run to its end: its exit status (-1 when it did not exit by itself), its
// standard output and its standard error.
struct CommandRun {
  int status = -1;
  std::string out, err;
};
CommandRun RunCommand(const std::string& command);

}  // namespace rirezur2::testing
