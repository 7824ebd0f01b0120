#pragma once

// The game's six files kept in memory, by name, for the play tests: a save stores the bytes that a
// data folder would then hold, and the start-up reads them with the same readers, so a test sees
// exactly what the game would write without a folder of its own. The stage set files that the
// player names for an import or an export are kept beside them, by their paths.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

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
  // Every file kept, the six and the others.
  std::size_t Count() const { return files_.size(); }
  // A write to `path` fails from now on, as on a full disk, leaving what is there.
  void RefuseWrites(const std::string& path) { refused_.push_back(path); }

  // A missing file is a fault that names it.
  std::optional<FileFault> LoadData(KeptData& data) override;
  std::optional<FileFault> SaveStageSets(const KeptData& data) override;
  std::optional<FileFault> SaveBest(const KeptData& data) override;
  std::optional<FileFault> SaveMyData(const KeptData& data) override;
  // A file named by its path, with the faults the data folder's files give.
  std::optional<FileFault> ReadStageSetFileAt(const std::string& path, KeptData& into) override;
  std::optional<FileFault> WriteStageSetFileAt(const std::string& path, const KeptData& data,
                                               std::int32_t mode) override;

 private:
  std::map<std::string, std::string> files_;
  std::vector<std::string> refused_;
};

}  // namespace rirezur2::testing
