// Where the player's own folder is: the places taken from XDG_DATA_HOME and HOME, odd values of
// them, places that are no folder, no folder at all, and what a first start cut short leaves. The
// cases that hang on a right to write are in unwritable_folder_test.cpp, run as an unprivileged
// user; these hold for root as well.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/game.h"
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

struct PlacesCase {
  const char* name;
  const char* xdgDataHome;
  const char* home;
  std::vector<std::string> places;
};

void PrintTo(const PlacesCase& c, std::ostream* out) {
  *out << c.name;
}

class UserDataPlaces : public ::testing::TestWithParam<PlacesCase> {};

TEST_P(UserDataPlaces, AnAbsoluteXdgDataHomeFirstThenTheHomeFolder) {
  const PlacesCase& c = GetParam();
  EXPECT_EQ(UserDataFolders(c.xdgDataHome, c.home), c.places);
}

INSTANTIATE_TEST_SUITE_P(
    DataFolder, UserDataPlaces,
    ::testing::Values(
        PlacesCase{"Unset", "", "/home/p", {"/home/p/.local/share/rirezur2"}},
        PlacesCase{
            "Absolute", "/data", "/home/p", {"/data/rirezur2", "/home/p/.local/share/rirezur2"}},
        PlacesCase{"TrailingSeparators",
                   "/data//",
                   "/home/p/",
                   {"/data/rirezur2", "/home/p/.local/share/rirezur2"}},
        // A relative value would put the records wherever the program is started from.
        PlacesCase{"Relative", "reldata", "/home/p", {"/home/p/.local/share/rirezur2"}},
        PlacesCase{
            "RelativeToTheCurrentFolder", "./data", "/home/p", {"/home/p/.local/share/rirezur2"}},
        PlacesCase{
            "TheDefaultOnce", "/home/p/.local/share", "/home/p", {"/home/p/.local/share/rirezur2"}},
        PlacesCase{"NoHome", "/data", "", {"/data/rirezur2"}},
        PlacesCase{"RelativeHome", "", "p", {}},
        PlacesCase{"HomeIsTheRoot", "", "/", {"/.local/share/rirezur2"}}),
    [](const ::testing::TestParamInfo<PlacesCase>& info) { return std::string(info.param.name); });

// Sets an environment variable for the life of the object.
class EnvironmentValue {
 public:
  EnvironmentValue(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~EnvironmentValue() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  EnvironmentValue(const EnvironmentValue&) = delete;
  EnvironmentValue& operator=(const EnvironmentValue&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DataFolder, TheEnvironmentsPlacesIgnoreARelativeXdgDataHomeAndHome) {
  const EnvironmentValue xdg("XDG_DATA_HOME", "reldata");
  {
    const EnvironmentValue home("HOME", "/home/p");
    EXPECT_EQ(UserDataFolders(), std::vector<std::string>{"/home/p/.local/share/rirezur2"});
  }
  // A relative HOME gives way to the home folder of the user's account.
  const EnvironmentValue home("HOME", "p");
  const std::vector<std::string> places = UserDataFolders();
  ASSERT_EQ(places.size(), 1u);
  EXPECT_EQ(places[0].front(), '/');
  EXPECT_NE(places[0].find("/.local/share/rirezur2"), std::string::npos) << places[0];
}

// A program folder with the six files, and a folder for the player's places.
class PlayersFolder : public ::testing::Test {
 protected:
  PlayersFolder() {
    program.WriteShipped();
    shipped = program.ReadAll();
  }
  fs::path Place(const std::string& relative) const { return fs::path(base.Path()) / relative; }
  std::string Home() const { return Place("home/.local/share/rirezur2").string(); }
  DataFolderChoice Choose(const std::vector<std::string>& places,
                          Install install = Install::System) const {
    return ChooseDataFolder(program.Path(), places, install);
  }
  void ExpectTheSix(const std::string& folder) const {
    for (std::size_t f = 0; f < shipped.size(); ++f) {
      EXPECT_EQ(ReadWholeFile(folder + "/" + kDataFiles[f]), shipped[f])
          << folder << " " << kDataFiles[f];
    }
  }

  DataFolder program, base;
  std::array<std::string, 6> shipped;
};

// An XDG_DATA_HOME that is no folder, or whose rirezur2 is none: the game passes over it to
// ~/.local/share/rirezur2 and leaves the odd thing as it found it.
TEST_F(PlayersFolder, AnXdgPlaceThatIsNoFolderGivesWayToTheHomeFolder) {
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* xdg;
  };
  const Case cases[] = {
      {"a plain file", [this] { std::ofstream(Place("file")) << "x"; }, "file"},
      {"a link to nothing", [this] { fs::create_symlink(Place("nowhere"), Place("dangling")); },
       "dangling"},
      {"a folder below a plain file", [this] { std::ofstream(Place("file2")) << "x"; },
       "file2/data"},
      {"rirezur2 is a plain file",
       [this] {
         fs::create_directory(Place("data1"));
         std::ofstream(Place("data1/rirezur2")) << "x";
       },
       "data1"},
      {"rirezur2 is a link to nothing",
       [this] {
         fs::create_directory(Place("data2"));
         fs::create_symlink(Place("nowhere2"), Place("data2/rirezur2"));
       },
       "data2"},
  };
  for (const Case& c : cases) {
    c.make();
    const std::string xdg = Place(c.xdg).string() + "/rirezur2";
    const DataFolderChoice choice = Choose({xdg, Home()});
    EXPECT_EQ(choice.folder, Home()) << c.name;
    EXPECT_FALSE(choice.fault) << c.name << ": " << choice.fault->Message();
    ExpectTheSix(Home());
    EXPECT_FALSE(fs::exists(Place("nowhere"))) << c.name;
    EXPECT_FALSE(fs::exists(Place("nowhere2"))) << c.name;
    fs::remove_all(Place("home"));
  }
}

// The folders above the player's are made; a link to a folder is followed.
TEST_F(PlayersFolder, MakesTheFoldersAboveItAndFollowsALinkToAFolder) {
  const std::string deep = Place("a/b/c/rirezur2").string();
  EXPECT_EQ(Choose({deep}).folder, deep);
  ExpectTheSix(deep);
  EXPECT_EQ(fs::status(Place("a")).permissions() & fs::perms::all, fs::perms::owner_all);

  fs::create_directory(Place("real"));
  fs::create_symlink(Place("real"), Place("link"));
  EXPECT_EQ(Choose({Place("link/rirezur2").string()}).folder, Place("link/rirezur2").string());
  ExpectTheSix(Place("real/rirezur2").string());
}

// No place at all: the fault names the place tried last and why, and the start-up shows it and
// ends as for a file it cannot read.
TEST_F(PlayersFolder, NoFolderAtAllIsAStartUpFaultNamingTheFolder) {
  std::ofstream(Place("file")) << "x";
  const std::string last = Place("file/home/rirezur2").string();
  const DataFolderChoice choice = Choose({Place("file/xdg/rirezur2").string(), last});
  ASSERT_TRUE(choice.fault);
  EXPECT_TRUE(choice.fault->isFolder);
  EXPECT_EQ(choice.fault->path, last);
  EXPECT_EQ(
      choice.fault->Message(),
      "データフォルダ「" + last +
          "」\r\n\r\n記録を置くフォルダを作れません（同じ名前のファイルがあるか、途中にフォルダ"
          "でないものがあります）。");

  RecordingHost host;
  DataFolderFiles files(MyPath(choice.folder), choice.fault);
  auto game = std::make_unique<Game>(host, files);
  EXPECT_THROW(game->Form1Load(), ProgramEnded);
  ASSERT_EQ(host.events.size(), 2u);
  EXPECT_EQ(host.events[0].kind, HostEvent::Message);
  EXPECT_EQ(host.events[0].text.rfind(choice.fault->Message(), 0), 0u) << host.events[0].text;
  EXPECT_EQ(host.events[1].kind, HostEvent::Quit);
  EXPECT_EQ(host.events[1].exitStatus, 1);

  const DataFolderChoice none = Choose({});
  ASSERT_TRUE(none.fault);
  EXPECT_NE(none.fault->reason.find("ホームフォルダ"), std::string::npos) << none.fault->reason;
}

// A first start cut short leaves its copy beside the player's folder: the next start clears it
// away, unless a start under way holds it.
TEST_F(PlayersFolder, ClearsAwayACopyThatAStartLeftCutShort) {
  fs::create_directories(Place("share"));
  const fs::path cut = Place("share/.rirezur2.copy-AbC123");
  const fs::path busy = Place("share/.rirezur2.copy-XyZ789");
  for (const fs::path& copy : {cut, busy}) {
    fs::create_directory(copy);
    std::ofstream(copy / "MENDATA1.txt") << "1\r\n";
  }
  const int held = open(busy.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const std::string folder = Place("share/rirezur2").string();
  EXPECT_EQ(Choose({folder}).folder, folder);
  ExpectTheSix(folder);
  EXPECT_FALSE(fs::exists(cut));
  EXPECT_TRUE(fs::exists(busy / "MENDATA1.txt"));
  close(held);
}

// An empty folder of the player's is filled; one that holds a file of the player's own is taken
// as it is.
TEST_F(PlayersFolder, FillsAnEmptyFolderAndLeavesOneWithThePlayersOwnFiles) {
  const std::string empty = Place("empty/rirezur2").string();
  fs::create_directories(empty);
  EXPECT_EQ(Choose({empty}).folder, empty);
  ExpectTheSix(empty);

  const std::string own = Place("own/rirezur2").string();
  fs::create_directories(own);
  std::ofstream(own + "/BEST1.txt") << "0\r\n";
  EXPECT_EQ(Choose({own}).folder, own);
  for (const char* name : kDataFiles)
    EXPECT_EQ(fs::exists(own + "/" + name), std::string(name) == "BEST1.txt") << name;
}

// A program folder that lacks one of its files: no copy, and the loader names the program's file.
TEST_F(PlayersFolder, AProgramFileThatCannotBeReadIsNamedFromTheProgramFolder) {
  fs::remove(fs::path(program.Path()) / "BEST2.txt");
  const std::string folder = Place("share/rirezur2").string();
  const DataFolderChoice choice = Choose({folder});
  EXPECT_EQ(choice.folder, program.Path());
  EXPECT_FALSE(choice.fault);
  EXPECT_FALSE(fs::exists(folder));
  KeptData data;
  const auto fault = DataFolderFiles(MyPath(choice.folder)).LoadData(data);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->path, program.Path() + "BEST2.txt");
}

// A portable install keeps the files in its own folder where it may write it; a system install
// never does.
TEST_F(PlayersFolder, OnlyAPortableInstallUsesAFolderItMayWrite) {
  const std::string folder = Place("share/rirezur2").string();
  EXPECT_EQ(Choose({folder}, Install::Portable).folder, program.Path());
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(Choose({folder}, Install::System).folder, folder);
  ExpectTheSix(folder);
}

}  // namespace
}  // namespace rirezur2
