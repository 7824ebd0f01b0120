#pragma once

// The game's six files kept in memory, by name, for the play tests: a save stores the bytes that a
// data folder would then hold, and the start-up reads them with the same readers, so a test sees
// exactly what the game would write without a folder of its own.

#include <array>
#include <map>
#include <optional>
#include <string>

#include "core/persistence.h"
#include "model/kept_data.h"

namespace rirezur2::testing {

class MemoryFiles : public Persistence {
 public:
  void Write(const std::string& name, const std::string& bytes) { files_[name] = bytes; }
  // The bytes of a file; throws when there is no such file.
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const { return files_.count(name) != 0; }
  void Remove(const std::string& name) { files_.erase(name); }
  // The six shipped data files.
  void WriteShipped();
  // All six files, by name, in the order they are loaded.
  std::array<std::string, 6> ReadAll() const;

  // A missing file is a fault that names it.
  std::optional<FileFault> LoadData(KeptData& data) override;
  std::optional<FileFault> SaveStageSets(const KeptData& data) override;
  std::optional<FileFault> SaveBest(const KeptData& data) override;
  std::optional<FileFault> SaveMyData(const KeptData& data) override;

 private:
  std::map<std::string, std::string> files_;
};

}  // namespace rirezur2::testing
