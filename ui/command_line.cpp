#include "ui/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QtGlobal>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace rirezur2 {

namespace {

constexpr const char* kProgram = "rirezur2";

// Qt's own options, which QApplication takes from the same command line. They are known here only
// so that the game does not refuse them; the help names a few.
struct QtOption {
  const char* name;
  bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"geometry", true},
    {"qwindowicon", true},     {"qwindowtitle", true},
    {"display", true},         {"session", true},
    {"style", true},           {"stylesheet", true},
    {"qmljsdebugger", true},   {"dialogs", true},
    {"fontengine", true},      {"reverse", false},
    {"widgetcount", false},
};

constexpr const char* kDescription =
    "RIREZUR2, a puzzle for one player, in Japanese: turn every turtle shell-up by\n"
    "jumping turtles over each other.";

constexpr const char* kHelpEnd =
    "\nQt's own options, such as -platform NAME, -display DISPLAY, -style STYLE and -session ID,\n"
    "go to Qt. The window needs a display: an X server named by DISPLAY, or a Wayland\n"
    "compositor named by WAYLAND_DISPLAY.\n";

std::string Line(const QString& text) {
  return std::string(kProgram) + ": " + text.toStdString() + "\n";
}

CommandLineVerdict Ending(int status, std::string out, std::string err) {
  return CommandLineVerdict{status, std::move(out), std::move(err), {}};
}

// The platform plugins that Qt is asked for, each by its name alone ("xcb" of "xcb:opt=1");
// empty when Qt is to choose.
QStringList RequestedPlatforms(const QString& request) {
  QStringList names;
  for (const QString& entry : request.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
    if (!name.isEmpty()) names << name;
  }
  return names;
}

// Why the window has no display to open, or nothing when it may have one.
std::optional<QString> NoDisplay(const QString& platformRequest, bool displayOption,
                                 const Environment& environment) {
  const bool x11 = displayOption || !environment("DISPLAY").isEmpty();
  const QStringList platforms = RequestedPlatforms(platformRequest);
  if (platforms.isEmpty()) {
    const bool wayland =
        !environment("WAYLAND_DISPLAY").isEmpty() || !environment("WAYLAND_SOCKET").isEmpty();
    if (x11 || wayland) return std::nullopt;
    return QStringLiteral("no display (DISPLAY or WAYLAND_DISPLAY is not set)");
  }
  for (const QString& name : platforms) {
    if (name != QLatin1String("xcb")) return std::nullopt;
  }
  if (x11) return std::nullopt;
  return QStringLiteral("no X display (DISPLAY is not set)");
}

// Why Qt must not be given `path` as its style sheet, or nothing when it may. Qt reads the whole
// file at start-up: a device such as /dev/zero would read without end, a pipe would wait for a
// writer, a folder or a missing file gives nothing to read.
std::optional<QString> UnfitStyleSheet(const QString& path) {
  struct stat info {};
  if (stat(path.toLocal8Bit().constData(), &info) != 0)
    return QStringLiteral("the style sheet '%1' cannot be read.").arg(path);
  if (!S_ISREG(info.st_mode))
    return QStringLiteral("the style sheet '%1' is not a regular file.").arg(path);
  if (info.st_size > kMaxStyleSheetBytes) {
    return QStringLiteral("the style sheet '%1' is larger than %2 bytes.")
        .arg(path)
        .arg(kMaxStyleSheetBytes);
  }
  return std::nullopt;
}

}  // namespace

CommandLineVerdict JudgeCommandLine(const QStringList& arguments, const Environment& environment) {
  QCommandLineParser parser;
  // Qt spells its options with one dash (-platform), as the tools of X11 do.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(QString::fromUtf8(kDescription));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Shows this help and exits."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Shows the version and exits."));
  parser.addOption(help);
  parser.addOption(version);
  for (const QtOption& qt : kQtOptions) {
    QCommandLineOption option(QString::fromLatin1(qt.name), QString(),
                              qt.takesValue ? QStringLiteral("value") : QString());
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }

  const QString tryHelp = QStringLiteral(" Try '%1 --help'.").arg(QString::fromLatin1(kProgram));
  if (!parser.parse(arguments)) return Ending(kUsageStatus, {}, Line(parser.errorText() + tryHelp));
  if (!parser.positionalArguments().isEmpty()) {
    return Ending(
        kUsageStatus, {},
        Line(QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().front()) +
             tryHelp));
  }
  if (parser.isSet(help)) {
    // Qt's help begins with a usage line that, without an application object, cannot name the
    // program.
    const QString text = parser.helpText();
    return Ending(0,
                  "Usage: " + std::string(kProgram) + " [options]\n" +
                      text.mid(text.indexOf(QLatin1Char('\n')) + 1).toStdString() + kHelpEnd,
                  {});
  }
  if (parser.isSet(version))
    return Ending(0, std::string(kProgram) + " " RIREZUR2_VERSION "\n", {});

  for (const QString& sheet : parser.values(QStringLiteral("stylesheet"))) {
    if (const auto why = UnfitStyleSheet(sheet)) return Ending(kUsageStatus, {}, Line(*why));
  }

  const QString platform = parser.isSet(QStringLiteral("platform"))
                               ? parser.value(QStringLiteral("platform"))
                               : environment("QT_QPA_PLATFORM");
  if (const auto why = NoDisplay(platform, parser.isSet(QStringLiteral("display")), environment))
    return Ending(kNoDisplayStatus, {}, Line(*why));
  CommandLineVerdict runs;
  runs.platform = platform;
  return runs;
}

namespace {

// The plugins that Qt's last word lists: "Available platform plugins are: wayland-egl, xcb.".
QStringList AvailablePlugins(const QString& fatal) {
  const QString lead = QStringLiteral("Available platform plugins are: ");
  const qsizetype at = fatal.indexOf(lead);
  if (at < 0) return {};
  QString list = fatal.mid(at + lead.size()).section(QLatin1Char('\n'), 0, 0).trimmed();
  if (list.endsWith(QLatin1Char('.'))) list.chop(1);
  return list.split(QStringLiteral(", "), Qt::SkipEmptyParts);
}

bool AnyStartsWith(const QStringList& names, const QString& prefix) {
  return std::any_of(names.begin(), names.end(),
                     [&prefix](const QString& name) { return name.startsWith(prefix); });
}

QString WaylandFault(const Environment& environment, const std::vector<QtMessage>& said,
                     const QString& fatal) {
  QString socket = environment("WAYLAND_DISPLAY");
  if (socket.isEmpty()) {
    socket = environment("WAYLAND_SOCKET").isEmpty() ? QStringLiteral("wayland-0")
                                                     : QStringLiteral("of WAYLAND_SOCKET");
  }
  if (!AnyStartsWith(AvailablePlugins(fatal), QStringLiteral("wayland"))) {
    return QStringLiteral(
               "Qt's Wayland plugin is not installed (Debian's package qt6-wayland), so the "
               "Wayland display %1 could not be tried")
        .arg(socket);
  }
  const bool unanswered = std::any_of(said.begin(), said.end(), [](const QtMessage& m) {
    return m.text.contains(QLatin1String("wl_display"));
  });
  return (unanswered ? QStringLiteral("no Wayland compositor answers at %1")
                     : QStringLiteral("the Wayland display %1 cannot be opened"))
      .arg(socket);
}

QString XFault(const Environment& environment, const std::vector<QtMessage>& said) {
  const auto xcb = std::find_if(said.begin(), said.end(),
                                [](const QtMessage& m) { return m.category == "qt.qpa.xcb"; });
  // Qt names the display it tried, empty where none was named.
  if (xcb != said.end() && !xcb->text.endsWith(QLatin1Char(' '))) return xcb->text;
  const QString display = environment("DISPLAY");
  if (display.isEmpty()) return QStringLiteral("no X display (DISPLAY is not set)");
  return QStringLiteral("could not connect to display ") + display;
}

}  // namespace

QString DisplayFault(const QString& platform, const Environment& environment,
                     const std::vector<QtMessage>& said, const QString& fatal) {
  const QStringList platforms = RequestedPlatforms(platform);
  const bool qtsChoice = platforms.isEmpty();
  const bool waylandNamed =
      !environment("WAYLAND_DISPLAY").isEmpty() || !environment("WAYLAND_SOCKET").isEmpty();
  QStringList tried;
  if (AnyStartsWith(platforms, QStringLiteral("wayland")) || (qtsChoice && waylandNamed))
    tried << WaylandFault(environment, said, fatal);
  if (qtsChoice || platforms.contains(QStringLiteral("xcb"))) tried << XFault(environment, said);
  if (!tried.isEmpty()) return tried.join(QStringLiteral("; "));
  // Another platform: the first thing its plugin said, else the first word of Qt's plugin loader,
  // else the first line of its last word.
  const auto plugin = std::find_if(
      said.begin(), said.end(), [](const QtMessage& m) { return m.category != "qt.qpa.plugin"; });
  if (plugin != said.end()) return plugin->text;
  if (!said.empty()) return said.front().text;
  return fatal.section(QLatin1Char('\n'), 0, 0);
}

namespace {

// A message Qt gave while the display was being opened.
struct HeldMessage {
  QtMsgType type;
  std::string category, file, function;
  int line;
  QString text;
};

std::mutex heldMutex;
bool holding = false;  // guarded by heldMutex
std::vector<HeldMessage> held;
QString heldPlatform;  // the platform Qt was asked for; guarded by heldMutex
std::atomic<QtMessageHandler> qtHandler{nullptr};

void HoldPlatformMessages(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
  const std::string category = context.category != nullptr ? context.category : "";
  if (type == QtFatalMsg) {
    // No platform plugin could start: Qt would abort once this returns.
    QString reason;
    {
      const std::lock_guard lock(heldMutex);
      std::vector<QtMessage> said;
      for (const HeldMessage& m : held) said.push_back(QtMessage{m.category, m.text});
      reason = DisplayFault(
          heldPlatform, [](const char* name) { return qEnvironmentVariable(name); }, said, message);
    }
    std::fprintf(stderr, "%s: the display cannot be opened: %s\n", kProgram,
                 reason.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(kNoDisplayStatus);
  }
  {
    const std::lock_guard lock(heldMutex);
    if (holding) {
      held.push_back(HeldMessage{type, category, context.file != nullptr ? context.file : "",
                                 context.function != nullptr ? context.function : "", context.line,
                                 message});
      return;
    }
  }
  if (const QtMessageHandler handler = qtHandler.load()) handler(type, context, message);
}

}  // namespace

std::optional<int> ReadCommandLine(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const CommandLineVerdict verdict =
      JudgeCommandLine(arguments, [](const char* name) { return qEnvironmentVariable(name); });
  std::fputs(verdict.out.c_str(), stdout);
  std::fputs(verdict.err.c_str(), stderr);
  if (verdict.exitStatus) return verdict.exitStatus;
  {
    const std::lock_guard lock(heldMutex);
    holding = true;
    heldPlatform = verdict.platform;
  }
  qtHandler = qInstallMessageHandler(&HoldPlatformMessages);
  return std::nullopt;
}

void DisplayOpened() {
  std::vector<HeldMessage> messages;
  {
    const std::lock_guard lock(heldMutex);
    if (!holding) return;
    holding = false;
    messages.swap(held);
  }
  const QtMessageHandler handler = qtHandler.load();
  qInstallMessageHandler(handler);
  for (const HeldMessage& m : messages) {
    const QMessageLogContext context(m.file.c_str(), m.line, m.function.c_str(),
                                     m.category.c_str());
    handler(m.type, context, m.text);
  }
}

}  // namespace rirezur2
