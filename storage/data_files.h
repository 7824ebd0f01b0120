#pragma once

// The six data files of the data folder (storage/data_folder.h chooses it), which hold the kept
// data (model/kept_data.h): read once at start-up and rewritten whole when their data changes.
// All lines end with CR LF, the last one included.
//
// MENDATA1.txt (normal set, slots 1..N) and MENDATA2.txt (variant set, slots 201..200+N):
//   line 1            N, the number of stages
//   7 lines a stage   its level; then six lines, rows y = 1..6, each the six cell codes (0..3)
//                     of columns x = 1..6 separated by commas
// BEST1.txt / BEST2.txt:
//   line 1            the set's stage count; this count is the one in force after loading
//   1 line a stage    BestMoves,BestJumps
// MYDATA1.txt / MYDATA2.txt:
//   line 1            the set's cleared count (written as it stands, never read for a decision)
//   a block a stage   MyMoves,MyJumps,StageCleared; then MyMoves lines, each one move text
//                     between double quotes (an uncleared stage: 99,99,0 and 99 lines of "")
//
// The readers follow the sequence of values, not the lines. A file fault (missing, a symbolic
// link, no regular file, larger than any data file, too short, a value that is not a number, a
// count outside its range, a cell code outside 0..3, more than 100 moves, a string that could not
// be written back, a BEST file that counts more stages than its stage set file holds, a MYDATA
// file with fewer blocks than its BEST file counts) is reported, never half-applied beyond the
// slots already read.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/persistence.h"
#include "model/kept_data.h"

class QLockFile;

namespace rirezur2 {

// The six files of a data folder, in the order they are loaded: each file of the normal set, then
// of the variant set.
inline constexpr std::array<const char*, 6> kDataFiles = {
    "MENDATA1.txt", "MENDATA2.txt", "BEST1.txt", "BEST2.txt", "MYDATA1.txt", "MYDATA2.txt"};

// Which file of a set, in the order of kDataFiles. A set is named by its mode, kNormalMode or
// kVariantMode (model/model.h).
enum class DataFile { StageSetFile, BestFile, MyDataFile };

// The name of a set's file in kDataFiles: "MENDATA1.txt", "BEST2.txt", ...
constexpr const char* DataFileName(DataFile file, std::int32_t mode) {
  return kDataFiles[static_cast<std::size_t>(file) * 2 + (mode == kNormalMode ? 0 : 1)];
}

// The language of the fault texts: the game's own Japanese, or English for the authors' tools.
enum class Language { Japanese, English };

// What is wrong with the bytes of a file; nothing when they read cleanly.
using ReadFault = std::optional<std::string>;

// The readers fill the slots of the set of `mode` from the bytes of one file.
ReadFault ReadStageSetFile(std::string_view bytes, std::int32_t mode, KeptData& data,
                           Language language = Language::Japanese);
ReadFault ReadBestFile(std::string_view bytes, std::int32_t mode, KeptData& data,
                       Language language = Language::Japanese);
ReadFault ReadMyDataFile(std::string_view bytes, std::int32_t mode, KeptData& data,
                         Language language = Language::Japanese);

// The writers give the exact bytes of one file.
std::string FormatStageSetFile(const KeptData& data, std::int32_t mode);
std::string FormatBestFile(const KeptData& data, std::int32_t mode);
std::string FormatMyDataFile(const KeptData& data, std::int32_t mode);

// The data folder: the given folder with exactly one trailing separator.
std::string MyPath(const std::string& folder);

// The largest data file that is read: far above any file the game writes (a MYDATA file of 200
// stages, each solved in 99 moves, is some 200 KB), and small enough that reading one never
// strains memory.
inline constexpr std::int64_t kMaxDataFileBytes = 16 * 1024 * 1024;

// Whether a path that names a symbolic link is followed to what it names. A data folder's files are
// never read or written through a link: another user who may write the folder could otherwise
// make the player's next save overwrite a file of the player's own elsewhere.
enum class Links { Follow, Refuse };

// Reads a whole regular file of at most kMaxDataFileBytes; nothing when it is missing, is no
// regular file (a folder, a pipe, a device), is larger, cannot be read, or is a symbolic link and
// `links` refuses one. Makes no Qt object, so it may run on any thread.
std::optional<std::string> ReadWholeFile(const std::string& path, Links links = Links::Follow);

// Replaces a file atomically: the complete new content is written beside it and then swapped in,
// so the old file stays whole if anything fails or the machine stops on the way. A symbolic link
// at `path` is neither followed nor replaced. False on failure.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// LoadData: MENDATA1, MENDATA2, BEST1, BEST2, MYDATA1, MYDATA2, in this order, from the data
// folder `myPath` (ending with the separator). Stops at the first fault.
std::optional<FileFault> LoadData(KeptData& data, const std::string& myPath,
                                  Language language = Language::Japanese);

// SaveStageSets writes MENDATA1 then MENDATA2; SaveBest BEST1 then BEST2; SaveMyData MYDATA1 then
// MYDATA2. Each stops at the first file it cannot write.
std::optional<FileFault> SaveStageSets(const KeptData& data, const std::string& myPath,
                                       Language language = Language::Japanese);
std::optional<FileFault> SaveBest(const KeptData& data, const std::string& myPath,
                                  Language language = Language::Japanese);
std::optional<FileFault> SaveMyData(const KeptData& data, const std::string& myPath,
                                    Language language = Language::Japanese);

// A stage set file that the player names, outside the data folder (an import, an export). The
// reader takes it as the normal set's file is taken, into that set's count and slots of `into`;
// the writer gives the set of `mode` the bytes of FormatStageSetFile, atomically, and refuses a
// path that is the same file as one of the six of the data folder `myPath`. Faults name `path`.
std::optional<FileFault> ReadStageSetFileAt(const std::string& path, KeptData& into,
                                            Language language = Language::Japanese);
std::optional<FileFault> WriteStageSetFileAt(const std::string& path, const KeptData& data,
                                             std::int32_t mode, const std::string& myPath,
                                             Language language = Language::Japanese);

// The lock file of a data folder, held by the one game that uses the folder.
inline constexpr const char* kLockFileName = ".rirezur2.lock";

// The game's six files in a data folder: the loader and the savers above, on that folder, for one
// game at a time. Memory is the master copy of the files from the start on, and every save
// rewrites whole files from it: a second game on the same folder would overwrite what the first
// saved, and the first what the second saved. So LoadData takes the folder's lock file
// (kLockFileName, a QLockFile) and the object holds it until it is destroyed, at the end of the
// run; a lock left by a game that crashed is taken over. Every save is made under the lock.
class DataFolderFiles : public Persistence {
 public:
  // `myPath` is the data folder, ending with the separator. With `folderFault`, no data folder
  // could be had: LoadData gives that fault, and reads nothing.
  explicit DataFolderFiles(std::string myPath, std::optional<FileFault> folderFault = std::nullopt);
  ~DataFolderFiles() override;
  DataFolderFiles(const DataFolderFiles&) = delete;
  DataFolderFiles& operator=(const DataFolderFiles&) = delete;
  const std::string& MyPath() const { return myPath_; }

  // Takes the lock, then reads the six files. Another game that holds the lock is a fault that
  // says so, with nothing read and nothing written. A folder in which the lock cannot be made (the
  // player may not write it) is read all the same: no save can be made there either, and the
  // first one names the file it could not write.
  std::optional<FileFault> LoadData(KeptData& data) override;
  // Each refuses, naming its first file, when the lock is not held and cannot be taken now.
  std::optional<FileFault> SaveStageSets(const KeptData& data) override;
  std::optional<FileFault> SaveBest(const KeptData& data) override;
  std::optional<FileFault> SaveMyData(const KeptData& data) override;
  std::optional<FileFault> ReadStageSetFileAt(const std::string& path, KeptData& into) override;
  std::optional<FileFault> WriteStageSetFileAt(const std::string& path, const KeptData& data,
                                               std::int32_t mode) override;

 private:
  // The lock, taken if it is not held yet: nothing when it is held, else why not.
  std::optional<std::string> HoldLock();
  std::optional<FileFault> UnderLock(DataFile firstFile,
                                     std::optional<FileFault> (*save)(const KeptData&,
                                                                      const std::string&, Language),
                                     const KeptData& data);

  std::string myPath_;
  std::optional<FileFault> folderFault_;
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace rirezur2
