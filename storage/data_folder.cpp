#include "storage/data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include <filesystem>
#include <vector>

#include "storage/data_files.h"

namespace rirezur2 {

namespace {

QString Q(const std::string& path) {
  return QString::fromStdString(path);
}

bool HoldsAnyDataFile(const std::string& myPath) {
  for (const char* name : kDataFiles) {
    if (QFileInfo::exists(Q(myPath + name))) return true;
  }
  return false;
}

// Copies the six files; on any failure removes the copies it made and returns false.
bool CopyDataFiles(const std::string& fromPath, const std::string& toPath) {
  std::vector<std::string> placed;
  for (const char* name : kDataFiles) {
    const auto bytes = ReadWholeFile(fromPath + name);
    if (!bytes || !ReplaceFileAtomically(toPath + name, *bytes)) {
      for (const std::string& copy : placed) QFile::remove(Q(copy));
      return false;
    }
    placed.push_back(toPath + name);
  }
  return true;
}

}  // namespace

std::string ProgramFolder() {
  if (QCoreApplication::instance() != nullptr) {
    return QCoreApplication::applicationDirPath().toStdString();
  }
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path().string();
  return exe.parent_path().string();
}

std::string UserDataFolder() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (base.isEmpty()) return {};
  return (base + QStringLiteral("/rirezur2")).toStdString();
}

std::string ChooseDataFolder(const std::string& programFolder, const std::string& userFolder) {
  if (userFolder.empty() || QFileInfo(Q(programFolder)).isWritable()) return programFolder;
  const std::string userPath = MyPath(userFolder);
  if (HoldsAnyDataFile(userPath)) return userFolder;
  if (!QDir().mkpath(Q(userFolder)) || !CopyDataFiles(MyPath(programFolder), userPath))
    return programFolder;
  return userFolder;
}

}  // namespace rirezur2
