#pragma once

// The game's own command line, read first thing, before the application object: -h/--help and
// -v/--version, Qt's own options (-platform, -display, -session ...) let through to Qt, and the
// display the window needs. A fault is one line on stderr.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rirezur2 {

// The status of a command line the game does not take.
inline constexpr int kUsageStatus = 2;
// The status when there is no display to open the window on.
inline constexpr int kNoDisplayStatus = 1;

// The largest style sheet (-stylesheet FILE) that is handed to Qt, which reads it whole: far above
// any sheet written by hand.
inline constexpr long kMaxStyleSheetBytes = 1024 * 1024;

// What the command line decides before Qt starts.
struct CommandLineVerdict {
  std::optional<int> exitStatus;  // the status to end with at once; nothing when the game runs
  std::string out;                // for stdout: the help or the version
  std::string err;                // for stderr: one line
  // The platform Qt is asked for when the game runs: -platform's value, else QT_QPA_PLATFORM's;
  // empty for Qt's own choice.
  QString platform;
};

// The value of an environment variable; empty when it is not set.
using Environment = std::function<QString(const char* name)>;

// The verdict on `arguments` (the program's name first) in `environment`. Qt's platform comes
// from -platform, else from QT_QPA_PLATFORM; only where it can only be X11 (xcb), or is Qt's own
// choice, is a display required: DISPLAY (or -display) for X11, and for Qt's choice that or
// WAYLAND_DISPLAY. Any other platform (offscreen, vnc, eglfs ...) is Qt's to check. A style sheet
// (-stylesheet FILE) must be a regular file of at most kMaxStyleSheetBytes.
CommandLineVerdict JudgeCommandLine(const QStringList& arguments, const Environment& environment);

// A message Qt gave while it tried to open the display: its category ("qt.qpa.xcb") and text.
struct QtMessage {
  std::string category;
  QString text;
};

// Why no platform plugin could open a display, for the one line that ends the program: what was
// tried, from the platform asked for (`platform`, empty for Qt's choice), `environment`, what Qt
// said while trying (`said`, in order) and its last word (`fatal`, which lists the plugins Qt
// has). A Wayland display, where WAYLAND_DISPLAY names one (or Wayland is asked for), and an X
// display, where X may be tried, each in one part, joined by "; ":
//   Qt's Wayland plugin is not installed (Debian's package qt6-wayland), so the Wayland display
//   wayland-0 could not be tried | no Wayland compositor answers at wayland-0 (or: the Wayland
//   display wayland-0 cannot be opened)
//   could not connect to display :5 (Qt's own words, naming the X display) | no X display
//   (DISPLAY is not set)
// For any other platform, the first thing its plugin said, else Qt's first word.
QString DisplayFault(const QString& platform, const Environment& environment,
                     const std::vector<QtMessage>& said, const QString& fatal);

// Judges the program's command line and environment and prints what the verdict says. The status
// to end with, or nothing when the game is to run: then, until DisplayOpened(), Qt's messages are
// held back, and a display that Qt cannot open after all (DISPLAY names no running server, or
// WAYLAND_DISPLAY names one that Qt has no plugin for) ends the program with one line on stderr,
// "rirezur2: the display cannot be opened: " and DisplayFault's reason, and kNoDisplayStatus,
// instead of Qt's abort. Makes no Qt object.
std::optional<int> ReadCommandLine(int argc, char** argv);

// The application object has opened its display: the messages held back go out as Qt would have
// printed them.
void DisplayOpened();

}  // namespace rirezur2
