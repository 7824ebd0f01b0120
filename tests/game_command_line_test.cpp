// The game's own command line: what it decides on a table of arguments and environments, and the
// real program run without a display, as from a terminal with no X server or over ssh.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/test_support.h"
#include "ui/command_line.h"

namespace rirezur2 {
namespace {

struct VerdictCase {
  const char* name;
  QStringList arguments;  // after the program's name
  std::map<std::string, QString> environment;
  std::optional<int> status;  // nothing when the game runs
  const char* outHolds;       // "" for nothing on stdout
  const char* err;            // the whole of stderr
};

void PrintTo(const VerdictCase& c, std::ostream* out) {
  *out << c.name;
}

class GameCommandLine : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(GameCommandLine, DecidesBeforeQtStarts) {
  const VerdictCase& c = GetParam();
  const CommandLineVerdict verdict = JudgeCommandLine(
      QStringList{QStringLiteral("rirezur2")} + c.arguments, [&c](const char* name) {
        const auto found = c.environment.find(name);
        return found == c.environment.end() ? QString() : found->second;
      });
  EXPECT_EQ(verdict.exitStatus, c.status);
  if (*c.outHolds == '\0')
    EXPECT_EQ(verdict.out, "");
  else
    EXPECT_NE(verdict.out.find(c.outHolds), std::string::npos) << verdict.out;
  EXPECT_EQ(verdict.err, c.err);
}

const QString kX = QStringLiteral(":0");
const QString kWayland = QStringLiteral("wayland-0");
constexpr const char* kNoDisplay = "rirezur2: no display (DISPLAY or WAYLAND_DISPLAY is not set)\n";
constexpr const char* kNoX = "rirezur2: no X display (DISPLAY is not set)\n";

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
  folder.Write("large.qss", std::string(static_cast<std::size_t>(kMaxStyleSheetBytes) + 1, ' '));
  const auto judge = [](const std::string& path) {
    return JudgeCommandLine(
        {QStringLiteral("rirezur2"), QStringLiteral("-stylesheet"), QString::fromStdString(path)},
        [](const char*) { return QStringLiteral("offscreen"); });
  };
  const CommandLineVerdict small = judge(folder.Path() + "small.qss");
  EXPECT_EQ(small.exitStatus, std::nullopt) << small.err;
  const CommandLineVerdict large = judge(folder.Path() + "large.qss");
  EXPECT_EQ(large.exitStatus, kUsageStatus);
  EXPECT_NE(large.err.find("is larger than 1048576 bytes"), std::string::npos) << large.err;
  const CommandLineVerdict folderSheet = judge(folder.Path());
  EXPECT_EQ(folderSheet.exitStatus, kUsageStatus);
}

using ProgramRun = testing::CommandRun;

// The real program in an environment of `variables` alone, its home a scratch folder.
ProgramRun RunGame(const std::string& variables, const std::string& arguments) {
  testing::DataFolder scratch;
  return testing::RunCommand("env -i HOME=" + scratch.Path() + " XDG_DATA_HOME=" + scratch.Path() +
                             "data " + variables + " " + RIREZUR2_GAME + " " + arguments);
}

TEST(GameProgram, AnswersHelpAndVersionWithoutADisplay) {
  const ProgramRun help = RunGame("", "--help");
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_EQ(help.out.rfind("Usage: rirezur2 [options]\n", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
  const ProgramRun version = RunGame("", "--version");
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out, "rirezur2 " RIREZUR2_VERSION "\n");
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
  const ProgramRun gone = RunGame("DISPLAY=:65000", "");
  EXPECT_EQ(gone.status, kNoDisplayStatus);
  EXPECT_EQ(gone.err,
            "rirezur2: the display cannot be opened: could not connect to display :65000\n");
  EXPECT_EQ(gone.out, "");
}

}  // namespace
}  // namespace rirezur2
