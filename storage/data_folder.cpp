#include "storage/data_folder.h"

#include <QCoreApplication>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "storage/data_files.h"

namespace rirezur2 {

namespace {

// Closes a file descriptor with the object.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now; false (errno set) when the close reports a failed write.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

bool IsAbsolute(std::string_view path) {
  return !path.empty() && path.front() == '/';
}

std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Why a folder could not be made or used, in the player's words.
std::string FolderReason(int error) {
  std::string why;
  switch (error) {
    case EACCES:
    case EPERM:
      why = "書き込む権限がありません";
      break;
    case EROFS:
      why = "読み出し専用の場所です";
      break;
    case ENOTDIR:
    case EEXIST:
      why = "同じ名前のファイルがあるか、途中にフォルダでないものがあります";
      break;
    case ENOENT:
      why = "リンクの先がありません";
      break;
    case ELOOP:
      why = "リンクが輪になっています";
      break;
    case ENOSPC:
    case EDQUOT:
      why = "空き容量がありません";
      break;
    default:
      why = std::strerror(error);
      break;
  }
  return "記録を置くフォルダを作れません（" + why + "）。";
}

FileFault FolderFault(const std::string& folder, int error) {
  return FileFault{folder, FolderReason(error), true};
}

// Makes `folder` and every missing folder above it, each readable by the player only, as the base
// directory rules ask. A place that exists must be a folder or a link to one.
bool MakeFolders(const std::string& folder, int& error) {
  for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    const std::string path = folder.substr(0, at);
    if (!path.empty() && mkdir(path.c_str(), 0700) != 0) {
      if (errno != EEXIST) {
        error = errno;
        return false;
      }
      struct stat info {};
      if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        // A plain file, or a link to nothing.
        error = lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) ? ENOENT : ENOTDIR;
        return false;
      }
    }
    if (at == std::string::npos) return true;
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool SyncFolder(const std::string& folder) {
  const Descriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd.valid() && fsync(fd.get()) == 0;
}

// A new file of the given bytes in the folder `dirFd`, on the disk when this returns true.
bool WriteNewFile(int dirFd, const char* name, std::string_view bytes) {
  Descriptor fd(openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  return fd.valid() && WriteAll(fd.get(), bytes) && fsync(fd.get()) == 0 && fd.Close();
}

// Puts a file of the given bytes at `path` unless one is there already, so that it appears
// whole or not at all. An unnamed file is written and then linked in; where the file system has
// no unnamed files, a named one beside it is linked in and removed.
bool PlaceFileIfAbsent(const std::string& folder, const char* name, std::string_view bytes,
                       int& error) {
  const std::string path = folder + "/" + name;
  {
    Descriptor fd(open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (fd.valid() && WriteAll(fd.get(), bytes) && fsync(fd.get()) == 0) {
      const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
          errno == EEXIST)
        return true;
    }
  }
  std::string temporary = folder + "/." + name + ".copy-XXXXXX";
  Descriptor fd(mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd.valid()) {
    error = errno;
    return false;
  }
  const bool written = WriteAll(fd.get(), bytes) && fsync(fd.get()) == 0 && fd.Close();
  const bool placed = written && (link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
  error = errno;
  unlink(temporary.c_str());
  return placed;
}

// The six files of the program's folder; nothing when one of them cannot be read.
std::optional<std::array<std::string, 6>> ReadShippedFiles(const std::string& programFolder) {
  std::array<std::string, 6> files;
  for (std::size_t i = 0; i < kDataFiles.size(); ++i) {
    auto bytes = ReadWholeFile(MyPath(programFolder) + kDataFiles[i]);
    if (!bytes) return std::nullopt;
    files[i] = std::move(*bytes);
  }
  return files;
}

// The name prefix of the folder that a first start fills before it takes the player's folder's
// name: ".rirezur2.copy-" beside "rirezur2".
std::string CopyPrefix(const std::string& name) {
  return "." + name + ".copy-";
}

// Removes the six files and the folder of a copy that a start left when it was cut short. A copy
// under way holds a lock on its folder, so it is left alone.
void ClearCutCopies(const std::string& parent, const std::string& name) {
  DIR* dir = opendir(parent.c_str());
  if (dir == nullptr) return;
  const std::string prefix = CopyPrefix(name);
  while (const dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) continue;
    const std::string copy = parent + "/" + entry->d_name;
    const Descriptor fd(open(copy.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid() || flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    for (const char* file : kDataFiles) unlinkat(fd.get(), file, 0);
    rmdir(copy.c_str());
  }
  closedir(dir);
}

enum class Copy { Done, Taken, Failed };

// The first start: the six files into a new folder beside `folder`, which is then renamed to it.
// Taken when another start made the folder meanwhile.
Copy CopyAsWhole(const std::string& parent, const std::string& folder, const std::string& name,
                 const std::array<std::string, 6>& shipped, int& error) {
  std::string copy = parent + "/" + CopyPrefix(name) + "XXXXXX";
  if (mkdtemp(copy.data()) == nullptr) {
    error = errno;
    return Copy::Failed;
  }
  const Descriptor dir(open(copy.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  bool written = dir.valid();
  // Where the file system has no locks, a cut copy is never cleared away; the copy goes on.
  if (written) flock(dir.get(), LOCK_EX);
  for (std::size_t i = 0; written && i < shipped.size(); ++i)
    written = WriteNewFile(dir.get(), kDataFiles[i], shipped[i]);
  written = written && fsync(dir.get()) == 0;
  if (written && rename(copy.c_str(), folder.c_str()) == 0) {
    SyncFolder(parent);
    return Copy::Done;
  }
  error = errno;
  if (dir.valid()) {
    for (const char* file : kDataFiles) unlinkat(dir.get(), file, 0);
  }
  rmdir(copy.c_str());
  return written && (error == EEXIST || error == ENOTEMPTY) ? Copy::Taken : Copy::Failed;
}

// Ready: the folder holds the files, or will. ProgramFolder: the loader is to name a program's
// file. NoFolder: the place is no folder (a plain file, a link to nothing, a plain file on the
// way), and the next place may serve. Unusable: the place is a folder, or could be one, but could
// not be written or made: the start-up says so.
enum class Outcome { Ready, ProgramFolder, NoFolder, Unusable };

// Whether `error`, met on the way to a place, says that the place is no folder at all.
bool IsNoFolder(int error) {
  return error == ENOTDIR || error == ENOENT || error == ELOOP;
}

// Makes `folder` ready to be the player's data folder (see ChooseDataFolder).
Outcome PrepareUserFolder(const std::string& programFolder, const std::string& folder,
                          std::optional<FileFault>& fault) {
  const std::filesystem::path path(folder);
  const std::string parent = path.parent_path().string();
  const std::string name = path.filename().string();
  int error = 0;
  if (!MakeFolders(parent, error)) {
    fault = FolderFault(folder, error);
    return IsNoFolder(error) ? Outcome::NoFolder : Outcome::Unusable;
  }
  ClearCutCopies(parent, name);
  std::optional<std::array<std::string, 6>> shipped;
  // A few rounds, for starts that run at the same time and make or clear each other's folders.
  for (int round = 0; round < 3; ++round) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) {
      error = errno;
      // An error other than absence, or a link to nothing.
      if (error != ENOENT || lstat(folder.c_str(), &info) == 0) {
        fault = FolderFault(folder, error);
        return IsNoFolder(error) ? Outcome::NoFolder : Outcome::Unusable;
      }
      if (!shipped && !(shipped = ReadShippedFiles(programFolder))) return Outcome::ProgramFolder;
      switch (CopyAsWhole(parent, folder, name, *shipped, error)) {
        case Copy::Done:
          return Outcome::Ready;
        case Copy::Taken:
          continue;
        case Copy::Failed:
          // The copy was cleared away under it: try again.
          if (error == ENOENT) continue;
          fault = FolderFault(folder, error);
          return Outcome::Unusable;
      }
    }
    if (!S_ISDIR(info.st_mode)) {
      fault = FolderFault(folder, ENOTDIR);
      return Outcome::NoFolder;
    }
    std::array<bool, 6> present{};
    int count = 0;
    for (std::size_t i = 0; i < kDataFiles.size(); ++i) {
      struct stat file {};
      present[i] = lstat((folder + "/" + kDataFiles[i]).c_str(), &file) == 0;
      count += present[i] ? 1 : 0;
    }
    if (count == 6) return Outcome::Ready;
    if (!shipped && !(shipped = ReadShippedFiles(programFolder))) {
      return count == 0 ? Outcome::ProgramFolder : Outcome::Ready;
    }
    // Only a copy cut short is completed: a folder whose files differ from the program's is the
    // player's, and the loader names what is missing.
    for (std::size_t i = 0; i < kDataFiles.size(); ++i) {
      if (present[i] && ReadWholeFile(folder + "/" + kDataFiles[i]) != (*shipped)[i])
        return Outcome::Ready;
    }
    bool placed = true;
    for (std::size_t i = 0; placed && i < kDataFiles.size(); ++i) {
      if (!present[i]) placed = PlaceFileIfAbsent(folder, kDataFiles[i], (*shipped)[i], error);
    }
    if (placed) {
      SyncFolder(folder);
      return Outcome::Ready;
    }
    if (count > 0) return Outcome::Ready;
    fault = FolderFault(folder, error);
    return Outcome::Unusable;
  }
  fault = FolderFault(folder, error != 0 ? error : EEXIST);
  return Outcome::Unusable;
}

}  // namespace

std::string AccountHome() {
  const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr)
    return {};
  return found->pw_dir;
}

std::string ProgramFolder() {
  if (QCoreApplication::instance() != nullptr) {
    return QCoreApplication::applicationDirPath().toStdString();
  }
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path().string();
  return exe.parent_path().string();
}

std::vector<std::string> UserDataFolders(std::string_view xdgDataHome, std::string_view home) {
  std::vector<std::string> folders;
  if (IsAbsolute(xdgDataHome))
    folders.push_back(WithoutTrailingSeparators(std::string(xdgDataHome)) + "/rirezur2");
  if (IsAbsolute(home)) {
    std::string folder = WithoutTrailingSeparators(std::string(home));
    if (folder == "/") folder.clear();
    folder += "/.local/share/rirezur2";
    if (folders.empty() || folders.front() != folder) folders.push_back(folder);
  }
  return folders;
}

std::vector<std::string> UserDataFolders() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* homeVariable = std::getenv("HOME");
  std::string home = homeVariable != nullptr ? homeVariable : "";
  if (!IsAbsolute(home)) home = AccountHome();
  return UserDataFolders(xdg != nullptr ? xdg : "", home);
}

bool IsThePlayersOwnFolder(const std::string& folder) {
  struct stat info {};
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 && access(folder.c_str(), W_OK) == 0;
}

DataFolderChoice ChooseDataFolder(const std::string& programFolder,
                                  const std::vector<std::string>& userFolders, Install install) {
  if (install == Install::Portable && IsThePlayersOwnFolder(programFolder))
    return {programFolder, std::nullopt};
  std::optional<FileFault> fault;
  for (const std::string& folder : userFolders) {
    switch (PrepareUserFolder(programFolder, folder, fault)) {
      case Outcome::Ready:
        return {folder, std::nullopt};
      case Outcome::ProgramFolder:
        return {programFolder, std::nullopt};
      case Outcome::NoFolder:
        break;
      case Outcome::Unusable:
        // A place that could not be written is said, not passed over: records kept in the next
        // place for a while would be split between the two.
        return {programFolder, fault};
    }
  }
  if (!fault) {
    fault = FileFault{"$HOME/.local/share/rirezur2",
                      "記録を置くフォルダを作れません（ホームフォルダが分かりません）。", true};
  }
  return {programFolder, fault};
}

}  // namespace rirezur2
