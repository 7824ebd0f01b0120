// The player cannot write the data folder, or the data files in it. Root writes anything, and CI
// runs as root, so the game runs in a child process that first becomes the unprivileged user
// nobody (a test run by any other user keeps that user, to whom the permission bits apply as
// well). The folder lies in the system's temporary folder, readable by everyone; the child only
// lacks the right to write.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/game.h"
#include "editor/stage_editor.h"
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

struct UnwritableCase {
  const char* name;
  Blocked blocked;
  const char* bestRecord;  // of the one stage, before play
  bool registerStage;      // register a stage in the editor instead of solving
  const char* failingFile;
  const char* savedBefore = "";  // the files that the save writes before the failing one start so
};

void PrintTo(const UnwritableCase& c, std::ostream* out) {
  *out << c.name;
}

// What the child saw: its host's events and whether the program ended.
struct ChildReport {
  bool ended = false;
  std::vector<HostEvent> events;
};

// Fields of an event are separated by 0x1F and events by 0x1E, which no message holds.
std::string Encode(const ChildReport& report) {
  std::string out(1, report.ended ? '1' : '0');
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

// Runs the game on the folder in a child process as an unprivileged user, and returns what it saw.
// Sets `exitStatus` to how the child ended.
ChildReport PlayAsUnprivilegedUser(const std::string& folder, const UnwritableCase& c,
                                   int& exitStatus) {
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
    RecordingHost host;
    auto game = std::make_unique<Game>(host, folder);
    StageEditor editor(*game);
    try {
      game->Form1Load();
      if (c.registerStage) {
        editor.OpenEditor();
        editor.Command1Click();
      } else {
        game->Image1Click(1);
        game->Image1Click(3);
      }
    } catch (const ProgramEnded&) {
      report.ended = true;
    }
    report.events = host.events;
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
    for (const char* name : testing::kDataFileNames) {
      const bool blocked = c.blocked == Blocked::Files || std::string(name) == c.failingFile;
      fs::permissions(dir / name, blocked ? readOnly : readWrite);
    }
  }

  int exitStatus = -1;
  const ChildReport report = PlayAsUnprivilegedUser(folder.Path(), c, exitStatus);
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
    const std::string name = testing::kDataFileNames[i];
    if (*c.savedBefore == '\0' || name.rfind(c.savedBefore, 0) != 0) {
      EXPECT_EQ(after[i], before[i]) << name;
    }
  }
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 6);

  RecordingHost host;
  auto game = std::make_unique<Game>(host, folder.Path());
  EXPECT_NO_THROW(game->Form1Load());
  EXPECT_TRUE(host.events.empty()) << host.events.front().text;
}

INSTANTIATE_TEST_SUITE_P(
    Saves, Unwritable,
    ::testing::Values(
        UnwritableCase{"NewBestInAReadOnlyFolder", Blocked::Folder, "99,99", false, "BEST1.txt"},
        UnwritableCase{"NewBestWithReadOnlyFiles", Blocked::Files, "99,99", false, "BEST1.txt"},
        // The solve ties the best record, so only the player's record is saved.
        UnwritableCase{"NewPlayerRecordInAReadOnlyFolder", Blocked::Folder, "1,1", false,
                       "MYDATA1.txt"},
        UnwritableCase{"NewPlayerRecordWithReadOnlyFiles", Blocked::Files, "1,1", false,
                       "MYDATA1.txt"},
        UnwritableCase{"NewStageInAReadOnlyFolder", Blocked::Folder, "99,99", true, "MENDATA1.txt"},
        UnwritableCase{"NewStageWithReadOnlyFiles", Blocked::Files, "99,99", true, "MENDATA1.txt"},
        // The stage files take the new stage; the set still counts it out, as the
        // BEST files, which count the stages in force, are saved after the MYDATA
        // files.
        UnwritableCase{"NewStageWithMyDataReadOnly", Blocked::OneFile, "99,99", true, "MYDATA1.txt",
                       "MENDATA"}),
    [](const ::testing::TestParamInfo<UnwritableCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace rirezur2
