// The game's own command line: what it decides on a table of arguments and environments, why no
// display could be opened on a table of what Qt said, and the real program run without a display,
// as from a terminal with no X server, over ssh, or on Wayland without Qt's Wayland plugin.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLibraryInfo>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "ui/command_line.h"

namespace rirezur2 {
namespace {

// A row pairs the input of JudgeCommandLine (arguments, environment) with the verdict it must
// give. The name also becomes the last part of the test's own name, so it has to be unique in the
// table and made of letters, digits and underscores, as GoogleTest demands.
struct VerdictCase {
  const char* name;
  QStringList arguments;  // after the program's name
  // A variable left out here reads as an empty string in the lookup below, so a row cannot tell an
  // unset variable from an empty one.
  std::map<std::string, QString> environment;
  std::optional<int> status;  // nothing when the game runs
  const char* outHolds;       // "" for nothing on stdout
  const char* err;            // the whole of stderr
};

// GoogleTest finds this through the type's namespace and prints the row's name where a test fails;
// without it the message would show the struct's raw bytes.
void PrintTo(const VerdictCase& c, std::ostream* out) {
  *out << c.name;
}

class GameCommandLine : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(GameCommandLine, DecidesBeforeQtStarts) {
  const VerdictCase& c = GetParam();
  // The environment goes in as a function, so a row's map stands in for the variables of the
  // machine that runs the test. The program's name is put in front because the arguments are
  // expected as a program gets them, with its own name first.
  const CommandLineVerdict verdict = JudgeCommandLine(
      QStringList{QStringLiteral("rirezur2")} + c.arguments, [&c](const char* name) {
        // The row is const, so find() is used where operator[] would need to insert a missing
        // name.
        const auto found = c.environment.find(name);
        return found == c.environment.end() ? QString() : found->second;
      });
  EXPECT_EQ(verdict.exitStatus, c.status);
  // The empty string needs a branch of its own: find("") succeeds on every string, so the search
  // below would pass whatever stdout held.
  if (*c.outHolds == '\0')
    EXPECT_EQ(verdict.out, "");
  else
    EXPECT_NE(verdict.out.find(c.outHolds), std::string::npos) << verdict.out;
  EXPECT_EQ(verdict.err, c.err);
}

const QString kX = QStringLiteral(":0");
const QString kWayland = QStringLiteral("wayland-0");
// The whole line with its newline, since stderr is compared in full. The real program's run
// without a display is held to this same text further down.
constexpr const char* kNoDisplay = "rirezur2: no display (DISPLAY or WAYLAND_DISPLAY is not set)\n";
// For the rows that settle on xcb: WAYLAND_DISPLAY is no help there, so the line names DISPLAY
// alone.
constexpr const char* kNoX = "rirezur2: no X display (DISPLAY is not set)\n";

// Rows on a wrong argument or style sheet also name a display or the offscreen platform, so a
// missing display cannot be what ends them. The help rows do the reverse: their environment is
// empty and they still expect status 0, which shows that help is answered ahead of the check for a
// display. The last argument turns each row's name into the test's name, as in
// Cases/GameCommandLine.DecidesBeforeQtStarts/Help.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameCommandLine,
    ::testing::Values(
        VerdictCase{"Help", {"--help"}, {}, 0, "Usage: rirezur2 [options]\n", ""},
        VerdictCase{"HelpNamesItsOptionsAndQtsOwn", {"-h"}, {}, 0, "-platform NAME", ""},
        VerdictCase{"Version", {"--version"}, {}, 0, "rirezur2 " RIREZUR2_VERSION "\n", ""},
        VerdictCase{"ShortVersion", {"-v"}, {{"QT_QPA_PLATFORM", "xcb"}}, 0, "rirezur2 ", ""},
        VerdictCase{"UnknownOption",
                    {"--fast"},
                    {{"DISPLAY", kX}},
                    kUsageStatus,
                    "",
                    "rirezur2: Unknown option 'fast'. Try 'rirezur2 --help'.\n"},
        VerdictCase{"AnArgument",
                    {"MENDATA1.txt"},
                    {{"DISPLAY", kX}},
                    kUsageStatus,
                    "",
                    "rirezur2: unexpected argument 'MENDATA1.txt'. Try 'rirezur2 --help'.\n"},
        VerdictCase{"QtsOptionsGoToQt",
                    {"-style", "fusion", "-session", "10abc_1", "-reverse", "--qwindowtitle=x"},
                    {{"DISPLAY", kX}},
                    std::nullopt,
                    "",
                    ""},
        VerdictCase{"NoDisplay", {}, {}, kNoDisplayStatus, "", kNoDisplay},
        VerdictCase{"AnXServer", {}, {{"DISPLAY", kX}}, std::nullopt, "", ""},
        VerdictCase{
            "AWaylandCompositor", {}, {{"WAYLAND_DISPLAY", kWayland}}, std::nullopt, "", ""},
        VerdictCase{"OffscreenNeedsNoDisplay",
                    {},
                    {{"QT_QPA_PLATFORM", "offscreen"}},
                    std::nullopt,
                    "",
                    ""},
        VerdictCase{"X11AloneNeedsAnXServer",
                    {},
                    {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", kWayland}},
                    kNoDisplayStatus,
                    "",
                    kNoX},
        VerdictCase{"X11WithOptionsToo",
                    {},
                    {{"QT_QPA_PLATFORM", "xcb:nograb"}},
                    kNoDisplayStatus,
                    "",
                    kNoX},
        VerdictCase{
            "TheDisplayOption", {"-platform", "xcb", "-display", ":1"}, {}, std::nullopt, "", ""},
        VerdictCase{"ThePlatformOptionBeforeTheVariable",
                    {"-platform", "xcb"},
                    {{"QT_QPA_PLATFORM", "offscreen"}},
                    kNoDisplayStatus,
                    "",
                    kNoX},
        VerdictCase{"ThePlatformOptionAfterAnEqualsSign",
                    {"--platform=offscreen"},
                    {},
                    std::nullopt,
                    "",
                    ""},
        // Qt reads a style sheet whole before the window shows: /dev/zero would fill the memory.
        VerdictCase{"AStyleSheetThatIsADevice",
                    {"-stylesheet", "/dev/zero"},
                    {{"DISPLAY", kX}},
                    kUsageStatus,
                    "",
                    "rirezur2: the style sheet '/dev/zero' is not a regular file.\n"},
        VerdictCase{"AStyleSheetAfterAnEqualsSign",
                    {"--stylesheet=/dev/zero"},
                    {{"QT_QPA_PLATFORM", "offscreen"}},
                    kUsageStatus,
                    "",
                    "rirezur2: the style sheet '/dev/zero' is not a regular file.\n"},
        VerdictCase{"AStyleSheetThatIsMissing",
                    {"-stylesheet", "/nonexistent/x.qss"},
                    {{"DISPLAY", kX}},
                    kUsageStatus,
                    "",
                    "rirezur2: the style sheet '/nonexistent/x.qss' cannot be read.\n"},
        VerdictCase{"AListWithAnotherPlatformIsQtsToTry",
                    {},
                    {{"QT_QPA_PLATFORM", "xcb;offscreen"}},
                    std::nullopt,
                    "",
                    ""}),
    [](const ::testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

// A style sheet of a sane size goes to Qt; one larger than any written by hand does not.
TEST(GameCommandLineStyleSheet, TakesARegularFileOfASaneSize) {
  testing::DataFolder folder;
  folder.Write("small.qss", "QLabel { color: black; }\n");
  // One byte over the limit: with the 1048576 bytes that the message below names, the file has
  // 1048577. The cast comes before the addition so that the sum is made in the string's own size
  // type.
  folder.Write("large.qss", std::string(static_cast<std::size_t>(kMaxStyleSheetBytes) + 1, ' '));
  // Every variable reads as "offscreen", QT_QPA_PLATFORM among them, so no verdict here can come
  // from a missing display and only the style sheet decides.
  const auto judge = [](const std::string& path) {
    return JudgeCommandLine(
        {QStringLiteral("rirezur2"), QStringLiteral("-stylesheet"), QString::fromStdString(path)},
        [](const char*) { return QStringLiteral("offscreen"); });
  };
  // The file's name is joined on without a separator, which relies on Path() ending in a slash.
  const CommandLineVerdict small = judge(folder.Path() + "small.qss");
  EXPECT_EQ(small.exitStatus, std::nullopt) << small.err;
  const CommandLineVerdict large = judge(folder.Path() + "large.qss");
  EXPECT_EQ(large.exitStatus, kUsageStatus);
  EXPECT_NE(large.err.find("is larger than 1048576 bytes"), std::string::npos) << large.err;
  // The folder itself as the style sheet: it exists but is no regular file. Only the status is
  // checked, not the wording.
  const CommandLineVerdict folderSheet = judge(folder.Path());
  EXPECT_EQ(folderSheet.exitStatus, kUsageStatus);
}

// What Qt says when no plugin opens a display, with the plugins it has.
QString QtsLastWord(const char* plugins) {
  QString fatal = QStringLiteral(
      "This application failed to start because no Qt platform plugin could be initialized. "
      "Reinstalling the application may fix this problem.\n");
  // An empty list leaves the paragraph out altogether. With "xcb" the text gains a blank line and
  // "Available platform plugins are: xcb.", which is how a case tells DisplayFault which plugins
  // are there.
  if (*plugins != '\0')
    fatal += QStringLiteral("\nAvailable platform plugins are: %1.\n").arg(plugins);
  return fatal;
}

// A row describes one failed start: what was asked for, what the environment named, what Qt said
// on the way and which plugins it had. The expected reason carries neither the "rirezur2: " prefix
// nor a newline; the real program's line has both.
struct FaultCase {
  const char* name;
  const char* platform;  // -platform's or QT_QPA_PLATFORM's value; "" for Qt's choice
  std::map<std::string, QString> environment;
  std::vector<QtMessage> said;
  const char* plugins;  // the plugins Qt lists in its last word
  const char* reason;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name;
}

class DisplayFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(DisplayFaults, NameWhatWasTried) {
  const FaultCase& c = GetParam();
  // The platform, the messages and the last word are all given as data, so no display is tried and
  // the cases come out the same on a machine with or without X or Wayland.
  const QString reason = DisplayFault(
      QString::fromUtf8(c.platform),
      [&c](const char* name) {
        const auto found = c.environment.find(name);
        return found == c.environment.end() ? QString() : found->second;
      },
      c.said, QtsLastWord(c.plugins));
  // Compared as std::string so that a failure prints readable text.
  EXPECT_EQ(reason.toStdString(), c.reason);
}

const QtMessage kNoWaylandPlugin{"qt.qpa.plugin",
                                 "Could not find the Qt platform plugin \"wayland\" in \"\""};
const QtMessage kNoWlDisplay{"", "Failed to create wl_display (No such file or directory)"};
// The trailing space belongs to the message: the display's name follows it, and here that name is
// empty. The cases with this message expect "no X display (DISPLAY is not set)" in its place,
// whereas the one that names :5 is expected word for word.
const QtMessage kXUnnamed{"qt.qpa.xcb", "could not connect to display "};
const QtMessage kXAt5{"qt.qpa.xcb", "could not connect to display :5"};
// The list holds wayland, so a case that uses it is about a display that failed and not about a
// plugin that is missing.
const char* const kAll = "wayland-egl, minimal, offscreen, xcb, eglfs, vnc, wayland";
// The case that expects this sets no WAYLAND_DISPLAY, yet wayland-0 is named: that is the name
// Wayland clients fall back on when the variable is unset.
constexpr const char* kPluginMissing =
    "Qt's Wayland plugin is not installed (Debian's package qt6-wayland), so the Wayland display "
    "wayland-0 could not be tried";

// Where both systems were tried, the reason gives Wayland's part first, then "; ", then X's. An
// explicit platform narrows it: with "xcb" asked for, WAYLAND_DISPLAY=wayland-0 is set and still
// goes unmentioned. In the eglfs case the first message says only that the plugin did not load,
// and the expected reason is the second, which tells why.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayFaults,
    ::testing::Values(
        FaultCase{
            "AWaylandDisplayWithoutThePlugin",
            "",
            {{"WAYLAND_DISPLAY", "wayland-0"}},
            {kNoWaylandPlugin, kXUnnamed},
            "xcb",
            "Qt's Wayland plugin is not installed (Debian's package qt6-wayland), so the "
            "Wayland display wayland-0 could not be tried; no X display (DISPLAY is not set)"},
        FaultCase{"WaylandAskedForWithoutThePluginOrAnyOther",
                  "wayland",
                  {},
                  {kNoWaylandPlugin},
                  "",
                  kPluginMissing},
        FaultCase{"ANamedCompositorThatIsNotThere",
                  "",
                  {{"WAYLAND_DISPLAY", "gone"}},
                  {kNoWlDisplay, kXUnnamed},
                  kAll,
                  "no Wayland compositor answers at gone; no X display (DISPLAY is not set)"},
        FaultCase{"ACompositorThatFailsOtherwise",
                  "wayland",
                  {{"WAYLAND_DISPLAY", "wayland-1"}},
                  {{"qt.qpa.wayland", "No shell integration named \"xdg-shell\" found"}},
                  kAll,
                  "the Wayland display wayland-1 cannot be opened"},
        FaultCase{"AnXDisplayThatIsNotThere",
                  "",
                  {{"DISPLAY", ":5"}},
                  {kXAt5},
                  kAll,
                  "could not connect to display :5"},
        FaultCase{"BothTried",
                  "",
                  {{"DISPLAY", ":5"}, {"WAYLAND_DISPLAY", "wayland-0"}},
                  {kNoWaylandPlugin, kXAt5},
                  "xcb",
                  "Qt's Wayland plugin is not installed (Debian's package qt6-wayland), so the "
                  "Wayland display wayland-0 could not be tried; could not connect to display :5"},
        FaultCase{"XAskedForWhereWaylandIsNamed",
                  "xcb",
                  {{"DISPLAY", ":5"}, {"WAYLAND_DISPLAY", "wayland-0"}},
                  {kXAt5},
                  kAll,
                  "could not connect to display :5"},
        FaultCase{"AnotherPlatformSaysItsOwn",
                  "eglfs",
                  {},
                  {{"qt.qpa.plugin", "Could not load the Qt platform plugin \"eglfs\""},
                   {"qt.qpa.eglfs", "Could not open egl display"}},
                  kAll,
                  "Could not open egl display"},
        FaultCase{"AnotherPlatformThatSaysNothing",
                  "vnc",
                  {},
                  {},
                  kAll,
                  "This application failed to start because no Qt platform plugin could be "
                  "initialized. Reinstalling the application may fix this problem."}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

using ProgramRun = testing::CommandRun;

// The real program in an environment of `variables` alone, its home a scratch folder.
ProgramRun RunGame(const std::string& variables, const std::string& arguments) {
  // Lives until the command's result has been returned, so the home folder is there for the whole
  // run.
  testing::DataFolder scratch;
  // env -i drops the caller's environment; a DISPLAY left over from a desktop session would
  // otherwise open a real window and spoil the tests without a display. The parts are joined with
  // plain spaces and no quotes, so the paths must hold no spaces.
  return testing::RunCommand("env -i HOME=" + scratch.Path() + " XDG_DATA_HOME=" + scratch.Path() +
                             "data " + variables + " " + RIREZUR2_GAME + " " + arguments);
}

TEST(GameProgram, AnswersHelpAndVersionWithoutADisplay) {
  const ProgramRun help = RunGame("", "--help");
  EXPECT_EQ(help.status, 0) << help.err;
  // rfind with position 0 can match only at the very start, so this asks whether the output begins
  // with the usage line.
  EXPECT_EQ(help.out.rfind("Usage: rirezur2 [options]\n", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
  const ProgramRun version = RunGame("", "--version");
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out, "rirezur2 " RIREZUR2_VERSION "\n");
  // Unlike the table's row for this option, no display is named here, so the run also shows that
  // the wrong option is reported ahead of the missing display.
  const ProgramRun unknown = RunGame("", "--fast");
  EXPECT_EQ(unknown.status, kUsageStatus);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err, "rirezur2: Unknown option 'fast'. Try 'rirezur2 --help'.\n");
  const ProgramRun device = RunGame("QT_QPA_PLATFORM=offscreen", "-stylesheet /dev/zero");
  EXPECT_EQ(device.status, kUsageStatus);
  EXPECT_EQ(device.err, "rirezur2: the style sheet '/dev/zero' is not a regular file.\n");
}

// One line and status 1, not Qt's plug-in text and an abort: with no display named, and with one
// named where no X server runs.
TEST(GameProgram, EndsWithOneLineWhenThereIsNoDisplay) {
  const ProgramRun none = RunGame("", "");
  EXPECT_EQ(none.status, kNoDisplayStatus);
  EXPECT_EQ(none.err, kNoDisplay);
  // DISPLAY is set, so the check made before Qt starts lets this run pass and the failure comes
  // from Qt's own attempt. That is why the line reads "the display cannot be opened: " followed by
  // Qt's message.
  const ProgramRun gone = RunGame("DISPLAY=:65000", "");
  EXPECT_EQ(gone.status, kNoDisplayStatus);
  EXPECT_EQ(gone.err,
            "rirezur2: the display cannot be opened: could not connect to display :65000\n");
  EXPECT_EQ(gone.out, "");
}

// A folder that listens as a Wayland compositor's socket does (nothing answers on it), and a copy
// of the game whose qt.conf gives it, instead of Qt's own plugins, only X's and, where Qt has it,
// Wayland's: the player's machine with or without Debian's qt6-wayland.
class GameWithPlugins {
 public:
  explicit GameWithPlugins(bool wayland) {
    const QString platforms = QString::fromStdString(folder_.Path()) + "plugins/platforms/";
    QDir().mkpath(platforms);
    const QString qt = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms/";
    // Links to Qt's own plugins, so the libraries match the Qt that the game runs with; what is
    // not linked here is not there for the game.
    QFile::link(qt + "libqxcb.so", platforms + "libqxcb.so");
    if (wayland) {
      for (const char* plugin : {"libqwayland-generic.so", "libqwayland-egl.so"})
        QFile::link(qt + plugin, platforms + plugin);
    }
    // Qt reads qt.conf from the folder of the running program, so it has to lie beside the copy of
    // the game.
    folder_.Write("qt.conf", "[Paths]\nPlugins = " + folder_.Path() + "plugins\n");
    // A copy and not a link: Qt takes the program's folder from the real executable, so through a
    // link it would look beside the original and miss this qt.conf.
    QFile::copy(QStringLiteral(RIREZUR2_GAME), QString::fromStdString(Game()));
    QFile::setPermissions(QString::fromStdString(Game()), QFile::ReadOwner | QFile::ExeOwner);
    // Open to its owner alone, as the XDG rules ask of a runtime folder. Qt warns about other
    // permissions, and an extra line on stderr would fail the exact comparisons.
    QDir().mkpath(QString::fromStdString(Runtime()));
    QFile::setPermissions(QString::fromStdString(Runtime()),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  ~GameWithPlugins() {
    // Runs before folder_ is destroyed, so the socket is closed first. A negative value means that
    // Listen was not called or got no socket.
    if (socket_ >= 0) close(socket_);
  }
  // A copy would hold the same descriptor, and both destructors would close it.
  GameWithPlugins(const GameWithPlugins&) = delete;
  GameWithPlugins& operator=(const GameWithPlugins&) = delete;

  static bool QtHasWayland() {
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                         "/platforms/libqwayland-generic.so");
  }
  std::string Game() const { return folder_.Path() + "rirezur2"; }
  std::string Runtime() const { return folder_.Path() + "runtime"; }
  // A socket named `name` in the runtime folder, listening, where no one will ever answer.
  void Listen(const char* name) {
    // Kept in the member at once, so the destructor closes it even when a check below ends this
    // method early. The member holds one descriptor, so call this once for each object.
    socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = Runtime() + "/" + name;
    // The address starts out all zeros and the copy stops one byte short of the field, so the path
    // stays terminated. A path too long for the field would be cut, and the socket would then lie
    // under another name.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // A failed ASSERT leaves only this method; the test that called it goes on.
    ASSERT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The system completes a client's connection from the queue without an accept, so the game
    // finds a listening socket but never gets a reply.
    ASSERT_EQ(listen(socket_, 1), 0);
  }
  ProgramRun Run(const std::string& variables) const {
    // A relative WAYLAND_DISPLAY is looked up in XDG_RUNTIME_DIR, so wayland-0 leads to the socket
    // that Listen made in the runtime folder.
    return testing::RunCommand("env -i HOME=" + folder_.Path() + " XDG_RUNTIME_DIR=" + Runtime() +
                               " " + variables + " " + Game());
  }

 private:
  testing::DataFolder folder_;
  int socket_ = -1;
};

// On Wayland without Qt's Wayland plugin the line names the compositor's socket, the plugin and
// its package, and that there was no X display to fall back on; with the plugin, the socket that
// no compositor answers.
TEST(GameProgram, EndsWithOneLineThatNamesTheWaylandDisplayTried) {
  // The socket is there and listens, so the missing plugin is the one thing that can keep Wayland
  // from being tried. DISPLAY is unset, which gives the second half of the line.
  GameWithPlugins without(false);
  without.Listen("wayland-0");
  const ProgramRun run = without.Run("WAYLAND_DISPLAY=wayland-0");
  EXPECT_EQ(run.status, kNoDisplayStatus);
  EXPECT_EQ(run.err,
            "rirezur2: the display cannot be opened: Qt's Wayland plugin is not installed "
            "(Debian's package qt6-wayland), so the Wayland display wayland-0 could not be tried; "
            "no X display (DISPLAY is not set)\n");
  EXPECT_EQ(run.out, "");

  // The skip ends the test here, after the checks without the plugin have run, so those count on
  // every machine.
  if (!GameWithPlugins::QtHasWayland()) GTEST_SKIP() << "Qt's Wayland plugin is not installed";
  // Listen is not called, so the runtime folder holds no socket named gone.
  // QT_QPA_PLATFORM=wayland keeps X out of it, and the line ends without the part about DISPLAY.
  const GameWithPlugins with(true);
  const ProgramRun gone = with.Run("WAYLAND_DISPLAY=gone QT_QPA_PLATFORM=wayland");
  EXPECT_EQ(gone.status, kNoDisplayStatus);
  EXPECT_EQ(gone.err,
            "rirezur2: the display cannot be opened: no Wayland compositor answers at gone\n");
}

}  // namespace
}  // namespace rirezur2
