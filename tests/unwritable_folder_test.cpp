// The player cannot write the data folder, or the data files in it; and the choice of the data
// folder in a system install, whose program folder the player cannot write. Root writes anything,
// and CI runs as root, so the game runs in a child process that first becomes the unprivileged user
// nobody (a test run by any other user keeps that user, to whom the permission bits apply as
// well). The folder lies in the system's temporary folder, readable by everyone; the child only
// lacks the right to write.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "commands/form1_commands.h"
#include "commands/new_stage.h"
#include "core/game.h"
#include "editor/stage_editor.h"
#include "storage/data_files.h"
#include "storage/data_folder.h"
#include "tests/recording_host.h"
#include "tests/test_support.h"

namespace rirezur2 {
namespace {

namespace fs = std::filesystem;
using testing::DataFolder;
using testing::HostEvent;
using testing::RecordingHost;

constexpr uid_t kNobody = 65534;
constexpr int kCannotDropPrivileges = 90;

// One normal stage: the shell-up piece on square 1 (B) jumps the belly-up one on square 2 onto
// square 3, which solves the stage in one move of one jump.
void WriteOneJumpStage(const DataFolder& folder, const std::string& bestRecord) {
  testing::WriteEmptySets(folder);
  folder.Write("MENDATA1.txt",
               "1\r\n1\r\n0,3,2,1,0,0\r\n0,0,0,0,0,0\r\n0,0,0,0,0,0\r\n0,0,0,0,0,0\r\n0,0,0,0,0,"
               "0\r\n0,0,0,0,0,0\r\n");
  folder.Write("BEST1.txt", "1\r\n" + bestRecord + "\r\n");
  folder.Write("MYDATA1.txt", "0\r\n" + testing::EmptyMyDataBlocks(1));
}

// What the player cannot write: the folder, every data file, or the one file `failingFile`.
enum class Blocked { Folder, Files, OneFile };

// What the player does that saves: solves the one-jump stage, registers a stage in the editor, or
// makes a new stage of ★ (新しい面を作る).
enum class Action { Solve, Register, MakeStage };

struct UnwritableCase {
  const char* name;
  Blocked blocked;
  const char* bestRecord;  // of the one stage, before play
  Action action;
  const char* failingFile;
  const char* savedBefore = "";  // the files that the save writes before the failing one start so
};

void PrintTo(const UnwritableCase& c, std::ostream* out) {
  *out << c.name;
}

// What the child saw: the data folder it chose, its host's events and whether the program ended.
struct ChildReport {
  std::string folder;
  bool ended = false;
  std::vector<HostEvent> events;
};

// The folder follows the ended flag; fields of an event are separated by 0x1F and events by
// 0x1E, which no message or path holds.
std::string Encode(const ChildReport& report) {
  std::string out = (report.ended ? "1" : "0") + report.folder;
  for (const HostEvent& e : report.events) {
    out += '\x1e' + std::to_string(static_cast<int>(e.kind)) + '\x1f' +
           std::to_string(e.exitStatus) + '\x1f' + e.title + '\x1f' + e.text;
  }
  return out;
}

ChildReport Decode(const std::string& bytes) {
  ChildReport report;
  report.ended = !bytes.empty() && bytes[0] == '1';
  std::size_t pos = bytes.find('\x1e');
  if (!bytes.empty()) report.folder = bytes.substr(1, pos == std::string::npos ? pos : pos - 1);
  while (pos != std::string::npos) {
    const std::size_t next = bytes.find('\x1e', pos + 1);
    const std::string record =
        bytes.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
      const std::size_t end = record.find('\x1f', start);
      fields.push_back(
          record.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    if (fields.size() == 4) {
      HostEvent e{};
      e.kind = static_cast<HostEvent::Kind>(std::stoi(fields[0]));
      e.exitStatus = std::stoi(fields[1]);
      e.title = fields[2];
      e.text = fields[3];
      report.events.push_back(e);
    }
    pos = next;
  }
  return report;
}

// Runs the game in a child process as an unprivileged user, on the data folder that
// `chooseFolder` gives there, does `action` and returns the messages and the end it saw. Sets
// `exitStatus` to how the child ended.
ChildReport PlayAsUnprivilegedUser(const std::function<DataFolderChoice()>& chooseFolder,
                                   Action action, int& exitStatus) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(kCannotDropPrivileges);
    }
    ChildReport report;
    DataFolderChoice choice = chooseFolder();
    report.folder = choice.folder;
    RecordingHost host;
    DataFolderFiles files(MyPath(choice.folder), std::move(choice.fault));
    auto game = std::make_unique<Game>(host, files);
    StageEditor editor(*game);
    Form1Commands commands(*game, editor);
    NewStageSettings settings = NewStageSettings::Default();
    settings.seed = [] { return std::uint64_t{1}; };
    commands.SetNewStageSettings(settings);
    host.answerForm7 = [](int) { return 1; };
    try {
      game->Form1Load();
      switch (action) {
        case Action::Solve:
          game->Image1Click(1);
          game->Image1Click(3);
          break;
        case Action::Register:
          editor.OpenEditor();
          editor.Command1Click();
          break;
        case Action::MakeStage:
          commands.MenuNewStage();
          break;
      }
    } catch (const ProgramEnded&) {
      report.ended = true;
    }
    for (const HostEvent& e : host.events) {
      if (e.kind == HostEvent::Message || e.kind == HostEvent::Quit) report.events.push_back(e);
    }
    const std::string bytes = Encode(report);
    const ssize_t written = write(pipeEnds[1], bytes.data(), bytes.size());
    _exit(written == static_cast<ssize_t>(bytes.size()) ? 0 : 1);
  }
  close(pipeEnds[1]);
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return Decode(bytes);
}

class Unwritable : public ::testing::TestWithParam<UnwritableCase> {};

// The save shows one message that names the file it could not write, the program ends with
// status 1, the files it had not reached keep their old content, with nothing left beside them,
// and the game starts again on the folder.
TEST_P(Unwritable, TheSaveNamesTheFileEndsTheProgramAndLeavesAFolderThatLoads) {
  const UnwritableCase& c = GetParam();
  DataFolder folder;
  WriteOneJumpStage(folder, c.bestRecord);
  const auto before = folder.ReadAll();
  const fs::path dir = folder.Path();
  if (c.blocked == Blocked::Folder) {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
  } else {
    fs::permissions(dir, fs::perms::all);
    const fs::perms readOnly =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms readWrite =
        readOnly | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    for (const char* name : kDataFiles) {
      const bool blocked = c.blocked == Blocked::Files || std::string(name) == c.failingFile;
      fs::permissions(dir / name, blocked ? readOnly : readWrite);
    }
  }

  int exitStatus = -1;
  const ChildReport report = PlayAsUnprivilegedUser(
      [&folder] {
        return DataFolderChoice{folder.Path(), std::nullopt};
      },
      c.action, exitStatus);
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
  if (exitStatus == kCannotDropPrivileges)
    GTEST_SKIP() << "running as root, and cannot become the user nobody";
  ASSERT_EQ(exitStatus, 0);

  EXPECT_TRUE(report.ended);
  ASSERT_EQ(report.events.size(), 2u);
  const HostEvent& message = report.events[0];
  EXPECT_EQ(message.kind, HostEvent::Message);
  EXPECT_EQ(message.title, "RIREZUR2");
  EXPECT_NE(message.text.find(folder.Path() + c.failingFile), std::string::npos) << message.text;
  EXPECT_NE(message.text.find("書き込めません"), std::string::npos) << message.text;
  EXPECT_EQ(report.events[1].kind, HostEvent::Quit);
  EXPECT_EQ(report.events[1].exitStatus, 1);

  const auto after = folder.ReadAll();
  for (std::size_t i = 0; i < after.size(); ++i) {
    const std::string name = kDataFiles[i];
    if (*c.savedBefore == '\0' || name.rfind(c.savedBefore, 0) != 0) {
      EXPECT_EQ(after[i], before[i]) << name;
    }
  }
  // Nothing beside the six but the lock of the game that ended (a lock left so is taken over).
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(dir))
    entries += entry.path().filename() != kLockFileName ? 1 : 0;
  EXPECT_EQ(entries, 6);

  RecordingHost host;
  DataFolderFiles files(folder.Path());
  auto game = std::make_unique<Game>(host, files);
  EXPECT_NO_THROW(game->Form1Load());
  EXPECT_TRUE(host.events.empty()) << host.events.front().text;
}

INSTANTIATE_TEST_SUITE_P(
    Saves, Unwritable,
    ::testing::Values(UnwritableCase{"NewBestInAReadOnlyFolder", Blocked::Folder, "99,99",
                                     Action::Solve, "BEST1.txt"},
                      UnwritableCase{"NewBestWithReadOnlyFiles", Blocked::Files, "99,99",
                                     Action::Solve, "BEST1.txt"},
                      // The solve ties the best record, so only the player's record is saved.
                      UnwritableCase{"NewPlayerRecordInAReadOnlyFolder", Blocked::Folder, "1,1",
                                     Action::Solve, "MYDATA1.txt"},
                      UnwritableCase{"NewPlayerRecordWithReadOnlyFiles", Blocked::Files, "1,1",
                                     Action::Solve, "MYDATA1.txt"},
                      UnwritableCase{"NewStageInAReadOnlyFolder", Blocked::Folder, "99,99",
                                     Action::Register, "MENDATA1.txt"},
                      UnwritableCase{"NewStageWithReadOnlyFiles", Blocked::Files, "99,99",
                                     Action::Register, "MENDATA1.txt"},
                      // The stage files take the new stage; the set still counts it out, as the
                      // BEST files, which count the stages in force, are saved after the MYDATA
                      // files.
                      UnwritableCase{"NewStageWithMyDataReadOnly", Blocked::OneFile, "99,99",
                                     Action::Register, "MYDATA1.txt", "MENDATA"},
                      // A stage made for the player is saved as a registered one.
                      UnwritableCase{"MadeStageInAReadOnlyFolder", Blocked::Folder, "99,99",
                                     Action::MakeStage, "MENDATA1.txt"},
                      UnwritableCase{"MadeStageWithMyDataReadOnly", Blocked::OneFile, "99,99",
                                     Action::MakeStage, "MYDATA1.txt", "MENDATA"},
                      UnwritableCase{"MadeStageWithBestReadOnly", Blocked::OneFile, "99,99",
                                     Action::MakeStage, "BEST1.txt", "M"}),
    [](const ::testing::TestParamInfo<UnwritableCase>& info) {
      return std::string(info.param.name);
    });

// The data folder where the player cannot write the program's folder, or in a system install:
// the player's own folder, filled from the program's folder on the first start.

enum class UserFolder {
  Absent,        // the first start: nothing there yet
  Full,          // all six files from an earlier start
  Partial,       // BEST1.txt only, the player's own (not the program's)
  CopyCutShort,  // MENDATA1.txt and BEST1.txt, each as the program's folder holds it
  CannotBeMade   // its parent is read-only
};

// Who owns the program's folder and who may write it. The player is nobody when the test runs as
// root, else the user who runs it.
enum class ProgramFolder {
  Players,               // the player's, 0755
  ReadOnly,              // the player's, 0555
  GroupMayWrite,         // the player's, 0775
  OthersMayWrite,        // the player's, 0777: a shared portable install
  SomeoneElsesWritable,  // root's, 0777: the player may write it, but it is not the player's
};

struct FolderCase {
  const char* name;
  Install install;
  ProgramFolder program;
  UserFolder user;
  bool choosesUserFolder;
  // The message of the first event, empty when the play shows only the clear messages.
  const char* fault = "";
  // The file it names, in the chosen folder; empty for the player's folder itself.
  const char* faultFile = "";
  // A data file of the folder to be chosen that is a link to a private file of the player's.
  const char* linked = "";
};

void PrintTo(const FolderCase& c, std::ostream* out) {
  *out << c.name;
}

// The one-jump stage's solution as MYDATA1.txt holds it.
constexpr const char* kSolution = "\"A-C\"";

class DataFolderChoiceTest : public ::testing::TestWithParam<FolderCase> {};

// The program's folder holds the one-jump stage with a best record of 1,1, the player's folder
// (when there is one) with 99,99: solving the stage rewrites BEST1.txt only where the player's
// folder was read.
TEST_P(DataFolderChoiceTest, KeepsTheRecordsWhereThePlayerMayWriteThem) {
  const FolderCase& c = GetParam();
  DataFolder program, base;
  WriteOneJumpStage(program, "1,1");
  const fs::path userDir = fs::path(base.Path()) / "share" / "rirezur2";
  if (c.user == UserFolder::Full || c.user == UserFolder::Partial) {
    fs::create_directories(userDir);
    DataFolder own;
    WriteOneJumpStage(own, "99,99");
    for (const char* name : kDataFiles) {
      if (c.user == UserFolder::Full || std::string(name) == "BEST1.txt")
        fs::copy_file(fs::path(own.Path()) / name, userDir / name);
    }
  }
  if (c.user == UserFolder::CopyCutShort) {
    fs::create_directories(userDir);
    for (const char* name : {"MENDATA1.txt", "BEST1.txt"})
      fs::copy_file(fs::path(program.Path()) / name, userDir / name);
  }
  const auto readWriteAll = fs::perms::all;
  const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  for (const fs::path& dir : {userDir.parent_path(), userDir}) {
    if (fs::exists(dir)) fs::permissions(dir, readWriteAll);
  }
  for (const char* name : kDataFiles) {
    fs::permissions(fs::path(program.Path()) / name, readWriteAll);
    if (fs::exists(userDir / name)) fs::permissions(userDir / name, readWriteAll);
  }
  const bool rootOwned = c.program == ProgramFolder::SomeoneElsesWritable;
  if (geteuid() == 0 && !rootOwned && chown(program.Path().c_str(), kNobody, kNobody) != 0)
    FAIL() << "cannot give the program's folder to nobody";
  if (geteuid() != 0 && rootOwned)
    GTEST_SKIP() << "only root can make a folder that is not the player's";
  const fs::perms programModes[] = {readOnly | fs::perms::owner_write, readOnly,
                                    readOnly | fs::perms::owner_write | fs::perms::group_write,
                                    readWriteAll, readWriteAll};
  fs::permissions(program.Path(), programModes[static_cast<int>(c.program)]);
  // The private file that a link in the data folder names, which no save may reach.
  DataFolder elsewhere;
  elsewhere.Write("private.txt", "the player's own\n");
  if (*c.linked != '\0') {
    const fs::path chosen = c.choosesUserFolder ? userDir : fs::path(program.Path());
    fs::create_directories(chosen);
    fs::remove(chosen / c.linked);
    fs::create_symlink(elsewhere.Path() + "private.txt", chosen / c.linked);
    if (geteuid() == 0) {
      ASSERT_EQ(lchown((chosen / c.linked).c_str(), kNobody, kNobody), 0);
      ASSERT_EQ(chown((elsewhere.Path() + "private.txt").c_str(), kNobody, kNobody), 0);
    }
  }
  fs::permissions(base.Path(), c.user == UserFolder::CannotBeMade ? readOnly : readWriteAll);
  const auto programBefore = program.ReadAll();

  int exitStatus = -1;
  const std::string programFolder = program.Path();
  const std::string userFolder = userDir.string();
  const ChildReport report = PlayAsUnprivilegedUser(
      [&] { return ChooseDataFolder(programFolder, {userFolder}, c.install); }, Action::Solve,
      exitStatus);
  fs::permissions(program.Path(), fs::perms::owner_all, fs::perm_options::add);
  fs::permissions(base.Path(), fs::perms::owner_all, fs::perm_options::add);
  if (exitStatus == kCannotDropPrivileges)
    GTEST_SKIP() << "running as root, and cannot become the user nobody";
  ASSERT_EQ(exitStatus, 0);
  EXPECT_EQ(elsewhere.Read("private.txt"), "the player's own\n");

  if (c.user != UserFolder::CannotBeMade) {
    EXPECT_EQ(report.folder, c.choosesUserFolder ? userFolder : programFolder);
  }
  if (*c.fault == '\0') {
    EXPECT_FALSE(report.ended);
    for (const HostEvent& e : report.events) {
      EXPECT_EQ(e.kind, HostEvent::Message);
      EXPECT_EQ(e.text.find("ファイル"), std::string::npos) << e.text;
    }
  } else {
    EXPECT_TRUE(report.ended);
    ASSERT_FALSE(report.events.empty());
    const std::string& text = report.events.front().text;
    const std::string named = *c.faultFile == '\0' ? "データフォルダ「" + userFolder + "」"
                                                   : MyPath(report.folder) + c.faultFile;
    EXPECT_NE(text.find(named), std::string::npos) << text;
    EXPECT_NE(text.find(c.fault), std::string::npos) << text;
    EXPECT_EQ(report.events.back().kind, HostEvent::Quit);
    EXPECT_EQ(report.events.back().exitStatus, 1);
  }

  // The program's folder changes only where the player may write it and the install is portable:
  // there the solve ties the best record, so only the player's record is saved.
  const auto programAfter = program.ReadAll();
  for (std::size_t i = 0; i < programAfter.size(); ++i) {
    const std::string name = kDataFiles[i];
    if (!c.choosesUserFolder && *c.fault == '\0' && name == "MYDATA1.txt") {
      EXPECT_NE(programAfter[i].find(kSolution), std::string::npos) << programAfter[i];
    } else {
      EXPECT_EQ(programAfter[i], programBefore[i]) << name;
    }
  }

  const auto userFile = [&userDir](const char* name) {
    return ReadWholeFile((userDir / name).string());
  };
  switch (c.user) {
    case UserFolder::Absent:
    case UserFolder::CopyCutShort:
      if (!c.choosesUserFolder) {
        EXPECT_FALSE(fs::exists(userDir));
        break;
      }
      // The copy of the first start, or the rest of it, then the new record in it.
      for (std::size_t i = 0; i < programBefore.size(); ++i) {
        const std::string name = kDataFiles[i];
        if (name != "MYDATA1.txt") {
          EXPECT_EQ(userFile(name.c_str()), programBefore[i]) << name;
        }
      }
      EXPECT_NE(userFile("MYDATA1.txt"), programBefore[4]);
      EXPECT_NE(userFile("MYDATA1.txt")->find(kSolution), std::string::npos);
      break;
    case UserFolder::Full:
      if (*c.fault != '\0') {
        EXPECT_EQ(userFile("MYDATA1.txt")->find(kSolution), std::string::npos);
        break;
      }
      EXPECT_EQ(userFile("BEST1.txt"), "1\r\n1,1\r\n");
      EXPECT_NE(userFile("MYDATA1.txt")->find(kSolution), std::string::npos);
      break;
    case UserFolder::Partial:
      for (const char* name : kDataFiles) {
        EXPECT_EQ(fs::exists(userDir / name), std::string(name) == "BEST1.txt") << name;
      }
      break;
    case UserFolder::CannotBeMade:
      EXPECT_FALSE(fs::exists(userDir.parent_path()));
      break;
  }
  // Nothing is left beside the player's folder but the folder itself.
  if (fs::exists(userDir.parent_path())) {
    for (const auto& entry : fs::directory_iterator(userDir.parent_path())) {
      EXPECT_EQ(entry.path(), userDir);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    FirstStart, DataFolderChoiceTest,
    ::testing::Values(
        // A portable install: nothing changes, and no folder of the player's is made.
        FolderCase{"WritableProgramFolder", Install::Portable, ProgramFolder::Players,
                   UserFolder::Absent, false},
        FolderCase{"FirstStartCopiesTheSixFiles", Install::Portable, ProgramFolder::ReadOnly,
                   UserFolder::Absent, true},
        FolderCase{"LaterStartsUseThePlayersFolder", Install::Portable, ProgramFolder::ReadOnly,
                   UserFolder::Full, true},
        FolderCase{"SomeFilesMissingIsTheUsualMessage", Install::Portable, ProgramFolder::ReadOnly,
                   UserFolder::Partial, true, "見つからない", "MENDATA1.txt"},
        FolderCase{"ACopyCutShortIsCompleted", Install::Portable, ProgramFolder::ReadOnly,
                   UserFolder::CopyCutShort, true},
        // No folder for the player: the start-up says so, and nothing is written anywhere.
        FolderCase{"NoFolderCanBeMade", Install::Portable, ProgramFolder::ReadOnly,
                   UserFolder::CannotBeMade, false, "作れません"},
        // A program's folder that others may write, or that is not the player's, holds no
        // records of the player's, writable or not: another user could put a link in it for the
        // player's next save to follow.
        FolderCase{"AProgramFolderTheGroupMayWrite", Install::Portable,
                   ProgramFolder::GroupMayWrite, UserFolder::Absent, true},
        FolderCase{"AProgramFolderEveryoneMayWrite", Install::Portable,
                   ProgramFolder::OthersMayWrite, UserFolder::Absent, true},
        FolderCase{"AProgramFolderOfSomeoneElse", Install::Portable,
                   ProgramFolder::SomeoneElsesWritable, UserFolder::Full, true},
        // A data file that is a link is refused, in either folder, and nothing is written
        // through it.
        FolderCase{"ALinkInTheProgramFolder", Install::Portable, ProgramFolder::Players,
                   UserFolder::Absent, false, "シンボリックリンク", "MYDATA1.txt", "MYDATA1.txt"},
        FolderCase{"ALinkInThePlayersFolder", Install::Portable, ProgramFolder::OthersMayWrite,
                   UserFolder::Full, true, "シンボリックリンク", "BEST1.txt", "BEST1.txt"},
        // A system install keeps the records in the player's folder even where the program's
        // folder could be written (by root, say).
        FolderCase{"SystemInstallLeavesItsFolderAlone", Install::System, ProgramFolder::Players,
                   UserFolder::Absent, true},
        FolderCase{"SystemInstallLaterStarts", Install::System, ProgramFolder::Players,
                   UserFolder::Full, true}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// A first start whose XDG_DATA_HOME is a folder the player cannot write: the start-up names that
// folder and why, and makes nothing in ~/.local/share, where the records would stay behind once
// the fault had passed.
TEST(FirstStartInXdgDataHome, AFolderThatCannotBeWrittenIsReportedNotPassedOver) {
  DataFolder program, xdg, home;
  WriteOneJumpStage(program, "1,1");
  fs::permissions(xdg.Path(), fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(home.Path(), fs::perms::all);
  const std::string xdgFolder = xdg.Path() + "rirezur2";
  const std::string homeFolder = home.Path() + "share/rirezur2";
  int exitStatus = -1;
  const ChildReport report = PlayAsUnprivilegedUser(
      [&] {
        return ChooseDataFolder(program.Path(), {xdgFolder, homeFolder}, Install::System);
      },
      Action::Solve, exitStatus);
  fs::permissions(xdg.Path(), fs::perms::owner_all, fs::perm_options::add);
  if (exitStatus == kCannotDropPrivileges)
    GTEST_SKIP() << "running as root, and cannot become the user nobody";
  ASSERT_EQ(exitStatus, 0);
  EXPECT_TRUE(report.ended);
  ASSERT_FALSE(report.events.empty());
  EXPECT_NE(report.events.front().text.find("データフォルダ「" + xdgFolder + "」"),
            std::string::npos)
      << report.events.front().text;
  EXPECT_NE(report.events.front().text.find("書き込む権限がありません"), std::string::npos)
      << report.events.front().text;
  EXPECT_FALSE(fs::exists(home.Path() + "share"));
}

}  // namespace
}  // namespace rirezur2
