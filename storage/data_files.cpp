#include "storage/data_files.h"

#include <QLockFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "storage/value_reader.h"

namespace rirezur2 {

namespace {

// Each line written ends with this, the last one included. The files are opened for writing
// without Qt's text mode, so the two characters reach the disk as they stand.
constexpr const char* kCrLf = "\r\n";

// The wording of a fault at a line: "12 行目に…。" for the game, "line 12: ..." for the tools.
std::string AtLine(Language language, int line, const std::string& japanese,
                   const std::string& english) {
  // The English text gets its colon here, while the Japanese one follows the line number directly,
  // so a Japanese fragment passed in has to begin with its own particle.
  const std::string number = std::to_string(line);
  return language == Language::English ? "line " + number + ": " + english
                                       : number + " 行目" + japanese;
}

// Hands back one of the two pointers and copies nothing, so both texts must outlive the result;
// the callers pass literals.
const char* InWords(Language language, const char* japanese, const char* english) {
  return language == Language::English ? english : japanese;
}

// The wording of a reader's fault, from the status of the value that could not be read.
std::string DescribeStatus(ReadStatus status, const ValueReader& reader, Language language) {
  // The line number is asked of the reader now, not taken from the status, so call this before
  // anything more is read from the same reader.
  switch (status) {
    case ReadStatus::EndOfFile:
      return InWords(language, "ファイルが途中で終わっています（値が足りません）。",
                     "the file ends too early (values are missing)");
    case ReadStatus::NotANumber:
      return AtLine(language, reader.Line(), "に数値でない値があります。",
                    "a value that is not a number");
    case ReadStatus::BadString:
      return AtLine(language, reader.Line(), "の文字列の後に余分な文字があります。",
                    "more characters after a string");
    case ReadStatus::StrayQuote:
      return AtLine(language, reader.Line(), "の文字列の途中に引用符（\"）があります。",
                    "a double quote (\") within a string");
    // Callers come here only after comparing the status with Ok. An empty text returned as a
    // ReadFault would still count as a fault, because only nullopt means success.
    case ReadStatus::Ok:
      break;
  }
  return {};
}

// Reads a stage count and checks it against the set's limit.
ReadFault ReadStageCount(ValueReader& reader, std::int32_t mode, std::int32_t& count,
                         Language language) {
  if (ReadStatus s = reader.ReadNumber(count); s != ReadStatus::Ok)
    return DescribeStatus(s, reader, language);
  // The callers loop over `count` slots from the mode's first one, so this check keeps them within
  // the slots of that mode. A count of 0 is accepted, and no blocks are then read.
  if (count < 0 || count > MaxStages(mode)) {
    const std::string value = std::to_string(count), most = std::to_string(MaxStages(mode));
    return AtLine(language, reader.Line(),
                  "の面の数 " + value + " が 0～" + most + " の範囲にありません。",
                  "the stage count " + value + " is not within 0 to " + most);
  }
  return std::nullopt;
}

// Reads a number into `target`, which keeps its value when there is no number to read.
ReadFault ReadNumberInto(ValueReader& reader, std::int32_t& target, Language language) {
  std::int32_t value = 0;
  if (ReadStatus s = reader.ReadNumber(value); s != ReadStatus::Ok)
    return DescribeStatus(s, reader, language);
  target = value;
  return std::nullopt;
}

bool IsSymbolicLink(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A MYDATA file that ends after `blocks` of the `count` blocks that its BEST file's count calls
// for.
std::string FewerBlocks(int blocks, int count, std::int32_t mode, Language language) {
  const std::string best = DataFileName(DataFile::BestFile, mode);
  const std::string held = std::to_string(blocks), wanted = std::to_string(count);
  return language == Language::English
             ? "the records of " + held + " stages only, where " + best + " counts " + wanted
             : best + " の面の数は " + wanted + " ですが、" + held + " 面分の記録しかありません。";
}

void AppendLine(std::string& out, const std::string& line) {
  out += line;
  out += kCrLf;
}

}  // namespace

ReadFault ReadStageSetFile(std::string_view bytes, std::int32_t mode, KeptData& data,
                           Language language) {
  ValueReader reader(bytes);
  std::int32_t count = 0;
  if (ReadFault fault = ReadStageCount(reader, mode, count, language)) return fault;
  StageCount(data, mode) = count;
  const int first = FirstSlot(mode);
  for (int slot = first; slot < first + count; ++slot) {
    if (ReadFault fault = ReadNumberInto(reader, data.StageLevel(slot), language)) return fault;
    for (int y = 1; y <= kBoardSize; ++y) {
      for (int x = 1; x <= kBoardSize; ++x) {
        std::int32_t code = 0;
        if (ReadFault fault = ReadNumberInto(reader, code, language)) return fault;
        // A stage starts with squares, holes and pieces only: codes 4 and 5 mark the selected
        // piece in play, and higher codes name no picture.
        if (code < CellNone || code > CellShellUp) {
          const std::string value = std::to_string(code);
          return AtLine(language, reader.Line(),
                        "のマスの値 " + value + " が 0～3 の範囲にありません。",
                        "the cell code " + value + " is not within 0 to 3");
        }
        data.StageCells(slot, x, y) = code;
      }
    }
  }
  return std::nullopt;
}

ReadFault ReadBestFile(std::string_view bytes, std::int32_t mode, KeptData& data,
                       Language language) {
  ValueReader reader(bytes);
  std::int32_t count = 0;
  if (ReadFault fault = ReadStageCount(reader, mode, count, language)) return fault;
  StageCount(data, mode) = count;
  const int first = FirstSlot(mode);
  for (int slot = first; slot < first + count; ++slot) {
    if (ReadFault fault = ReadNumberInto(reader, data.BestMoves(slot), language)) return fault;
    if (ReadFault fault = ReadNumberInto(reader, data.BestJumps(slot), language)) return fault;
  }
  return std::nullopt;
}

ReadFault ReadMyDataFile(std::string_view bytes, std::int32_t mode, KeptData& data,
                         Language language) {
  ValueReader reader(bytes);
  if (ReadFault fault = ReadNumberInto(reader, ClearedCount(data, mode), language)) return fault;
  // The number of blocks is the set's stage count in force, the first value of its BEST file.
  const int first = FirstSlot(mode);
  const int count = StageCount(data, mode);
  for (int slot = first; slot < first + count; ++slot) {
    std::int32_t moves = 0;
    if (ReadStatus s = reader.ReadNumber(moves); s != ReadStatus::Ok) {
      // The file ends where a block would begin: it holds fewer blocks than the set has stages.
      if (s == ReadStatus::EndOfFile) return FewerBlocks(slot - first, count, mode, language);
      return DescribeStatus(s, reader, language);
    }
    if (moves > kMaxSolutionEntries) {
      const std::string value = std::to_string(moves), most = std::to_string(kMaxSolutionEntries);
      return AtLine(language, reader.Line(),
                    "の手数 " + value + " が " + most + " を超えています。",
                    "the move count " + value + " is over " + most);
    }
    data.MyMoves(slot) = moves;
    if (ReadFault fault = ReadNumberInto(reader, data.MyJumps(slot), language)) return fault;
    if (ReadFault fault = ReadNumberInto(reader, data.StageCleared(slot), language)) return fault;
    for (int i = 1; i <= moves; ++i) {
      std::string_view text;
      if (ReadStatus s = reader.ReadString(text); s != ReadStatus::Ok) {
        return DescribeStatus(s, reader, language);
      }
      data.MySolution(slot, i) = text;
    }
  }
  return std::nullopt;
}

std::string FormatStageSetFile(const KeptData& data, std::int32_t mode) {
  std::string out;
  const int count = StageCount(data, mode);
  AppendLine(out, std::to_string(count));
  const int first = FirstSlot(mode);
  for (int slot = first; slot < first + count; ++slot) {
    AppendLine(out, std::to_string(data.StageLevel(slot)));
    for (int y = 1; y <= kBoardSize; ++y) {
      std::string row;
      for (int x = 1; x <= kBoardSize; ++x) {
        if (x > 1) row += ',';
        row += std::to_string(data.StageCells(slot, x, y));
      }
      AppendLine(out, row);
    }
  }
  return out;
}

std::string FormatBestFile(const KeptData& data, std::int32_t mode) {
  std::string out;
  const int count = StageCount(data, mode);
  AppendLine(out, std::to_string(count));
  const int first = FirstSlot(mode);
  for (int slot = first; slot < first + count; ++slot) {
    AppendLine(out,
               std::to_string(data.BestMoves(slot)) + "," + std::to_string(data.BestJumps(slot)));
  }
  return out;
}

std::string FormatMyDataFile(const KeptData& data, std::int32_t mode) {
  std::string out;
  AppendLine(out, std::to_string(ClearedCount(data, mode)));
  const int first = FirstSlot(mode);
  const int count = StageCount(data, mode);
  for (int slot = first; slot < first + count; ++slot) {
    const std::int32_t moves = data.MyMoves(slot);
    AppendLine(out, std::to_string(moves) + "," + std::to_string(data.MyJumps(slot)) + "," +
                        std::to_string(data.StageCleared(slot)));
    // The loader refuses more than 100 entries, and nothing else writes MyMoves above that.
    for (int i = 1; i <= moves && i <= kMaxSolutionEntries; ++i) {
      out += '"';
      out += data.MySolution(slot, i).str();
      out += '"';
      out += kCrLf;
    }
  }
  return out;
}

// Makes a prefix to which a file name can be joined directly: where the separator is a slash,
// "/data" becomes "/data/", and "/data/" stays as it is.
std::string MyPath(const std::string& folder) {
  const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
  if (!folder.empty() && folder.back() == separator) return folder;
  return folder + separator;
}

std::optional<std::string> ReadWholeFile(const std::string& path, Links links) {
  // Opening a pipe waits for a writer, opening some devices does something of its own, and a
  // device such as /dev/zero reads without end: only a regular file is opened, and what was
  // opened is looked at again.
  const bool follow = links == Links::Follow;
  struct stat info {};
  if ((follow ? stat(path.c_str(), &info) : lstat(path.c_str(), &info)) != 0 ||
      !S_ISREG(info.st_mode))
    return std::nullopt;
  const int fd =
      open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxDataFileBytes) {
    // Read a chunk at a time up to one byte past the limit, so that a file that grew since it was
    // looked at is still refused when it is too large.
    constexpr std::size_t kLimit = static_cast<std::size_t>(kMaxDataFileBytes);
    std::string content;
    content.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[64 * 1024];
    bool failed = false;
    while (content.size() <= kLimit) {
      const std::size_t wanted = std::min(sizeof chunk, kLimit + 1 - content.size());
      const ssize_t n = read(fd, chunk, wanted);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed = true;
      if (n <= 0) break;
      content.append(chunk, static_cast<std::size_t>(n));
    }
    if (!failed && content.size() <= kLimit) bytes = std::move(content);
  }
  close(fd);
  return bytes;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  // QSaveFile follows a link and replaces the file it names: a link is refused here instead. Only
  // the player may write the data folder (storage/data_folder.h), so nothing puts one there
  // between this look and the save.
  if (IsSymbolicLink(path)) return false;
  QSaveFile file(QString::fromStdString(path));
  // Unbuffered, so that a write cut short (a full disk, a file size limit) shows in what write()
  // returns: with Qt's own buffer a short write can go unnoticed and commit() would then swap a
  // truncated file in. Check the written length, and the file's size, before committing.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  const qint64 size = static_cast<qint64>(bytes.size());
  if (file.write(bytes.data(), size) != size || file.size() != size) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

namespace {

using Reader = ReadFault (*)(std::string_view, std::int32_t, KeptData&, Language);
using Formatter = std::string (*)(const KeptData&, std::int32_t);

std::string LinkRefused(Language language) {
  return InWords(language,
                 "シンボリックリンクです（データファイルはリンクを通して読み書きしません）。",
                 "a symbolic link (data files are never read or written through a link)");
}

// Why ReadWholeFile gave nothing, for the message.
std::string WhyUnreadable(const std::string& path, Language language) {
  if (IsSymbolicLink(path)) return LinkRefused(language);
  struct stat info {};
  const bool exists = stat(path.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    return InWords(language, "通常のファイルではありません（フォルダ、パイプ、装置など）。",
                   "not a regular file (a folder, a pipe, a device ...)");
  }
  if (exists && info.st_size > kMaxDataFileBytes) {
    const std::string size = std::to_string(info.st_size), most = std::to_string(kMaxDataFileBytes);
    return language == Language::English
               ? "too large (" + size + " bytes, at most " + most + ")"
               : "ファイルが大きすぎます（" + size + " バイト、上限 " + most + " バイト）。";
  }
  return InWords(language, "ファイルが見つからないか、開けません。",
                 "missing, or cannot be opened");
}

std::optional<FileFault> LoadOne(KeptData& data, const std::string& myPath, DataFile file,
                                 std::int32_t mode, Reader read, Language language) {
  const std::string path = myPath + DataFileName(file, mode);
  const std::optional<std::string> bytes = ReadWholeFile(path, Links::Refuse);
  if (!bytes) return FileFault{path, WhyUnreadable(path, language)};
  if (ReadFault fault = read(*bytes, mode, data, language)) return FileFault{path, *fault};
  return std::nullopt;
}

std::optional<FileFault> SavePair(const KeptData& data, const std::string& myPath, DataFile file,
                                  Formatter format, Language language) {
  for (std::int32_t mode : kModes) {
    const std::string path = myPath + DataFileName(file, mode);
    if (!ReplaceFileAtomically(path, format(data, mode))) {
      if (IsSymbolicLink(path)) return FileFault{path, LinkRefused(language)};
      return FileFault{path, InWords(language, "ファイルに書き込めません。", "cannot be written")};
    }
  }
  return std::nullopt;
}

// A BEST file that counts more stages than its set's stage set file holds.
FileFault MoreBestThanStages(const std::string& myPath, std::int32_t mode, std::int32_t count,
                             std::int32_t stages, Language language) {
  const std::string set = DataFileName(DataFile::StageSetFile, mode);
  const std::string best = DataFileName(DataFile::BestFile, mode);
  const std::string counted = std::to_string(count), held = std::to_string(stages);
  return FileFault{
      myPath + best,
      language == Language::English
          ? "counts " + counted + " stages, but " + set + " holds " + held
          : "面の数 " + counted + " が " + set + " の面の数 " + held + " より多くなっています。"};
}

}  // namespace

std::optional<FileFault> LoadData(KeptData& data, const std::string& myPath, Language language) {
  struct Step {
    DataFile file;
    std::int32_t mode;
    Reader read;
  };
  static constexpr Step kOrder[] = {
      {DataFile::StageSetFile, kNormalMode, &ReadStageSetFile},
      {DataFile::StageSetFile, kVariantMode, &ReadStageSetFile},
      {DataFile::BestFile, kNormalMode, &ReadBestFile},
      {DataFile::BestFile, kVariantMode, &ReadBestFile},
      {DataFile::MyDataFile, kNormalMode, &ReadMyDataFile},
      {DataFile::MyDataFile, kVariantMode, &ReadMyDataFile},
  };
  std::int32_t stageSetCount[2] = {};
  for (const Step& step : kOrder) {
    if (auto fault = LoadOne(data, myPath, step.file, step.mode, step.read, language)) return fault;
    std::int32_t& ofStageSet = stageSetCount[step.mode == kNormalMode ? 0 : 1];
    if (step.file == DataFile::StageSetFile) ofStageSet = StageCount(data, step.mode);
    // The stages past the end of the stage set file would be played empty.
    if (step.file == DataFile::BestFile && StageCount(data, step.mode) > ofStageSet)
      return MoreBestThanStages(myPath, step.mode, StageCount(data, step.mode), ofStageSet,
                                language);
  }
  return std::nullopt;
}

std::optional<FileFault> SaveStageSets(const KeptData& data, const std::string& myPath,
                                       Language language) {
  return SavePair(data, myPath, DataFile::StageSetFile, &FormatStageSetFile, language);
}

std::optional<FileFault> SaveBest(const KeptData& data, const std::string& myPath,
                                  Language language) {
  return SavePair(data, myPath, DataFile::BestFile, &FormatBestFile, language);
}

std::optional<FileFault> SaveMyData(const KeptData& data, const std::string& myPath,
                                    Language language) {
  return SavePair(data, myPath, DataFile::MyDataFile, &FormatMyDataFile, language);
}

namespace {

// Whether `path` is the same file as one of the six of the data folder, or would be once written.
bool IsDataFile(const std::string& path, const std::string& myPath) {
  namespace fs = std::filesystem;
  std::error_code fault;
  const fs::path target = fs::weakly_canonical(fs::path(path), fault);
  for (const char* name : kDataFiles) {
    const fs::path own = fs::path(myPath + name);
    std::error_code e1, e2;
    if (fs::equivalent(path, own, e1)) return true;
    if (!fault && fs::weakly_canonical(own, e2) == target && !e2) return true;
  }
  return false;
}

}  // namespace

std::optional<FileFault> ReadStageSetFileAt(const std::string& path, KeptData& into,
                                            Language language) {
  // A file the player names is read through a link: the player chose it.
  const std::optional<std::string> bytes = ReadWholeFile(path, Links::Follow);
  if (!bytes) {
    std::error_code fault;
    const std::filesystem::path named = std::filesystem::weakly_canonical(path, fault);
    return FileFault{path, WhyUnreadable(fault ? path : named.string(), language)};
  }
  if (ReadFault fault = ReadStageSetFile(*bytes, kNormalMode, into, language))
    return FileFault{path, *fault};
  return std::nullopt;
}

std::optional<FileFault> WriteStageSetFileAt(const std::string& path, const KeptData& data,
                                             std::int32_t mode, const std::string& myPath,
                                             Language language) {
  if (IsDataFile(path, myPath)) {
    return FileFault{path, InWords(language, "ゲームのデータファイルです。別の名前を選んで下さい。",
                                   "one of the game's own data files")};
  }
  if (!ReplaceFileAtomically(path, FormatStageSetFile(data, mode)))
    return FileFault{path, InWords(language, "ファイルに書き込めません。", "cannot be written")};
  return std::nullopt;
}

std::optional<FileFault> DataFolderFiles::ReadStageSetFileAt(const std::string& path,
                                                             KeptData& into) {
  return ::rirezur2::ReadStageSetFileAt(path, into);
}

std::optional<FileFault> DataFolderFiles::WriteStageSetFileAt(const std::string& path,
                                                              const KeptData& data,
                                                              std::int32_t mode) {
  return ::rirezur2::WriteStageSetFileAt(path, data, mode, myPath_);
}

DataFolderFiles::DataFolderFiles(std::string myPath, std::optional<FileFault> folderFault)
    : myPath_(std::move(myPath)),
      folderFault_(std::move(folderFault)),
      lock_(std::make_unique<QLockFile>(QString::fromStdString(myPath_ + kLockFileName))) {}

DataFolderFiles::~DataFolderFiles() = default;

std::optional<std::string> DataFolderFiles::HoldLock() {
  if (lock_->isLocked() || lock_->tryLock(0)) return std::nullopt;
  // A lock whose game has ended (it crashed, or was killed) is taken over by tryLock: the kernel
  // let go of the game's hold on the file when it ended, so the file is known to be stale.
  if (lock_->error() == QLockFile::LockFailedError)
    return "RIREZUR2 はすでに起動しています（このフォルダの記録を使っています）";
  return "ロックファイル " + std::string(kLockFileName) + " を作れません";
}

std::optional<FileFault> DataFolderFiles::LoadData(KeptData& data) {
  if (folderFault_) return folderFault_;
  // Where the lock cannot be made at all, the files are read all the same: nothing can be saved
  // there either, and the first save says so.
  if (const std::optional<std::string> why = HoldLock();
      why && lock_->error() == QLockFile::LockFailedError) {
    std::string folder = myPath_;
    if (folder.size() > 1) folder.pop_back();
    return FileFault{folder, *why + "。", true};
  }
  return ::rirezur2::LoadData(data, myPath_);
}

std::optional<FileFault> DataFolderFiles::UnderLock(
    DataFile firstFile,
    std::optional<FileFault> (*save)(const KeptData&, const std::string&, Language),
    const KeptData& data) {
  if (const std::optional<std::string> why = HoldLock()) {
    return FileFault{myPath_ + DataFileName(firstFile, kNormalMode),
                     "ファイルに書き込めません（" + *why + "）。"};
  }
  return save(data, myPath_, Language::Japanese);
}

std::optional<FileFault> DataFolderFiles::SaveStageSets(const KeptData& data) {
  return UnderLock(DataFile::StageSetFile, &::rirezur2::SaveStageSets, data);
}

std::optional<FileFault> DataFolderFiles::SaveBest(const KeptData& data) {
  return UnderLock(DataFile::BestFile, &::rirezur2::SaveBest, data);
}

std::optional<FileFault> DataFolderFiles::SaveMyData(const KeptData& data) {
  return UnderLock(DataFile::MyDataFile, &::rirezur2::SaveMyData, data);
}

}  // namespace rirezur2
