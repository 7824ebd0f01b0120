/*
 * Keeps the game's data files as strings in a map keyed by name, so that tests can load, save and
 * inspect them without a disk. Loading looks each name up and hands the text to the storage
 * parsers; saving formats the data with their counterparts and stores the result under the same
 * names. Faults come back as a FileFault holding the file's name and a message, and an empty
 * optional means success.
 */
#include "tests/memory_files.h"

#include <algorithm>
#include <stdexcept>

#include "storage/data_files.h"
#include "tests/test_support.h"

namespace rirezur2::testing {

namespace {

constexpr DataFile kLoadOrder[] = {DataFile::StageSetFile, DataFile::BestFile,
                                   DataFile::MyDataFile};

}  // namespace

// Throws on an unknown name instead of returning a fault, so ReadAll also throws if one data file
// is absent.
std::string MemoryFiles::Read(const std::string& name) const {
  const auto found = files_.find(name);
  if (found == files_.end()) throw std::runtime_error("no file " + name);
  return found->second;
}

void MemoryFiles::WriteShipped() {
  for (const char* name : kDataFiles) Write(name, ReadShippedFile(name));
}

std::array<std::string, 6> MemoryFiles::ReadAll() const {
  // The result follows the order of kDataFiles, which must not hold more than six names.
  std::array<std::string, 6> all;
  for (std::size_t i = 0; i < kDataFiles.size(); ++i) all[i] = Read(kDataFiles[i]);
  return all;
}

std::optional<FileFault> MemoryFiles::LoadData(KeptData& data) {
  // Goes by kind first, then by mode, so the stage sets of all modes are read before the first
  // best file. The first missing or faulty file ends the load, and nothing here undoes what
  // earlier files put into data.
  for (const DataFile file : kLoadOrder) {
    for (const std::int32_t mode : kModes) {
      const std::string name = DataFileName(file, mode);
      const auto found = files_.find(name);
      if (found == files_.end()) return FileFault{name, "no such file in memory"};
      const ReadFault fault =
          file == DataFile::StageSetFile ? ReadStageSetFile(found->second, mode, data)
          : file == DataFile::BestFile   ? ReadBestFile(found->second, mode, data)
                                         : ReadMyDataFile(found->second, mode, data);
      if (fault) return FileFault{name, *fault};
    }
  }
  return std::nullopt;
}

std::optional<FileFault> MemoryFiles::SaveStageSets(const KeptData& data) {
  for (const std::int32_t mode : kModes)
    Write(DataFileName(DataFile::StageSetFile, mode), FormatStageSetFile(data, mode));
  return std::nullopt;
}

std::optional<FileFault> MemoryFiles::SaveBest(const KeptData& data) {
  for (const std::int32_t mode : kModes)
    Write(DataFileName(DataFile::BestFile, mode), FormatBestFile(data, mode));
  return std::nullopt;
}

std::optional<FileFault> MemoryFiles::SaveMyData(const KeptData& data) {
  for (const std::int32_t mode : kModes)
    Write(DataFileName(DataFile::MyDataFile, mode), FormatMyDataFile(data, mode));
  return std::nullopt;
}

std::optional<FileFault> MemoryFiles::ReadStageSetFileAt(const std::string& path, KeptData& into) {
  const auto found = files_.find(path);
  if (found == files_.end()) return FileFault{path, "ファイルが見つからないか、開けません。"};
  // Parsed as a normal mode set whatever mode it was written with.
  if (const ReadFault fault = ReadStageSetFile(found->second, kNormalMode, into))
    return FileFault{path, *fault};
  return std::nullopt;
}

std::optional<FileFault> MemoryFiles::WriteStageSetFileAt(const std::string& path,
                                                          const KeptData& data, std::int32_t mode) {
  // Both refusals return before Write, so a refused path keeps its former content.
  if (std::find(kDataFiles.begin(), kDataFiles.end(), path) != kDataFiles.end())
    return FileFault{path, "ゲームのデータファイルです。別の名前を選んで下さい。"};
  if (std::find(refused_.begin(), refused_.end(), path) != refused_.end())
    return FileFault{path, "ファイルに書き込めません。"};
  Write(path, FormatStageSetFile(data, mode));
  return std::nullopt;
}

}  // namespace rirezur2::testing
