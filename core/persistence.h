#pragma once

// Where the game keeps its six files, which hold the kept data (model/kept_data.h) and nothing of
// the play state. It reads them once at start-up and rewrites a pair whole at the moment its data
// changes; it never reads them again in between. The program keeps them in its data folder
// (storage/data_files.h), the play tests in memory.

#include <cstdint>
#include <optional>
#include <string>

#include "model/kept_data.h"

namespace rirezur2 {

// A fault found in a data file or met while writing one, or a data folder that could not be had.
struct FileFault {
  std::string path;       // the file, by its full path
  std::string reason;     // what is wrong, in the game's Japanese (the tools ask for English)
  bool isFolder = false;  // `path` is the folder that was to hold the files
  // The text of the message box: the file or folder, then what is wrong.
  std::string Message() const {
    return (isFolder ? "データフォルダ「" : "データファイル「") + path + "」\r\n\r\n" + reason;
  }
};

class Persistence {
 public:
  virtual ~Persistence() = default;
  // Reads MENDATA1, MENDATA2, BEST1, BEST2, MYDATA1, MYDATA2, in this order, into the kept data,
  // and stops at the first fault.
  virtual std::optional<FileFault> LoadData(KeptData& data) = 0;
  // SaveStageSets writes MENDATA1 then MENDATA2; SaveBest BEST1 then BEST2; SaveMyData MYDATA1
  // then MYDATA2. Each stops at the first file it cannot write.
  virtual std::optional<FileFault> SaveStageSets(const KeptData& data) = 0;
  virtual std::optional<FileFault> SaveBest(const KeptData& data) = 0;
  virtual std::optional<FileFault> SaveMyData(const KeptData& data) = 0;

  // A stage set file that the player names, outside the six: read for an import, written for an
  // export, in the form of MENDATA1.txt and MENDATA2.txt. The reader fills the normal set's count
  // and slots of `into` (so the file may hold as many stages as that set may), as the data
  // folder's set file is read; a fault names the file by `path`. The writer writes the set of
  // `mode` byte for byte as SaveStageSets writes that set's own file, replacing the file
  // atomically (a failed write leaves what was there whole), and refuses a path that is one of
  // the six files; it writes nothing else.
  virtual std::optional<FileFault> ReadStageSetFileAt(const std::string& path, KeptData& into) = 0;
  virtual std::optional<FileFault> WriteStageSetFileAt(const std::string& path,
                                                       const KeptData& data, std::int32_t mode) = 0;
};

}  // namespace rirezur2
