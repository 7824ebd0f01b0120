// A plugin that Qt loads into the real game when the environment names it
// (QT_QPA_GENERIC_PLUGINS=rirezur2windowprobe, QT_PLUGIN_PATH=its folder), for the tests that run
// the real program. Once the window shows, it does what RIREZUR2_PROBE names, as the player would,
// through the window system's events:
//   next (the default)  nothing first;
//   hint                ヒント, and closes its message box;
//   check               opens the stage editor, composes a board crowded with pieces and clicks
//                       調べる (Command3); it closes the answer's box, or cancels the wait after
//                       two seconds of its dialog (RIREZUR2_PROBE_WAIT seconds, where given),
//                       then leaves the editor with 取消;
//   newstage            新しい面を作る with the level offered (or RIREZUR2_PROBE_LEVEL, 1 to 5),
//                       OK; it closes a message box, or cancels a wait of more than two seconds;
//   solve               clicks the squares A and C, which solves normal stage 1 in one jump
//                       and saves the records, and closes the clear messages.
// A message box that shows before the window (a fault at the start) is closed too, and told.
// Then it clicks ＮＥＸＴ and watches the stage number change: proof that the window answers. It
// ends the program through the application's own loop, so that the game's status is that loop's,
// and says on stderr what it saw ("window probe: message: …", "window probe: the window
// answered (1, then 2)"). A window that never answers never runs its timers, and the test's own
// time limit tells that.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGenericPlugin>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <array>
#include <cstdio>

namespace {

constexpr int kTries = 2000;  // of 10 ms each, besides a wait's
// Looks (of 10 ms each) that a wait's dialog shows before キャンセル: two seconds, or the seconds
// that RIREZUR2_PROBE_WAIT gives.
int WaitBeforeCancel() {
  bool given = false;
  const int seconds = qEnvironmentVariableIntValue("RIREZUR2_PROBE_WAIT", &given);
  return (given ? seconds : 2) * 100;
}

// Code by code, the board 調べる is asked about: crowded enough that no lower bound settles it
// at once.
constexpr std::array<const char*, 6> kCrowded = {"123321", "232323", "323232",
                                                 "232323", "323232", "123321"};

QWidget* Visible(const char* name) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String(name) && widget->isVisible()) return widget;
  }
  return nullptr;
}

void Click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
  QWidget* window = widget->window();
  if (window->windowHandle() == nullptr) return;
  QTest::mouseClick(window->windowHandle(), button, Qt::NoModifier,
                    widget->mapTo(window, widget->rect().center()));
}

class Probe : public QObject {
 public:
  Probe() : action_(qEnvironmentVariable("RIREZUR2_PROBE", QStringLiteral("next"))) {
    QTimer::singleShot(0, this, [this] { Look(); });
  }

 private:
  static QString StageNumber(QWidget* window) {
    auto* label = window->findChild<QLabel*>(QStringLiteral("Label1"));
    return label != nullptr ? label->text().trimmed() : QString();
  }

  static void Trigger(QWidget* window, const char* name) {
    if (auto* action = window->findChild<QAction*>(QString::fromUtf8(name)))
      QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
  }

  // Closes a message box that shows, telling its text; true when there was one.
  static bool CloseMessage() {
    auto* box = qobject_cast<QMessageBox*>(Visible("MessageBox"));
    if (box == nullptr) return false;
    std::fprintf(stderr, "window probe: message: %s\n",
                 qPrintable(box->text().replace(QLatin1String("\n\n"), QLatin1String(" / "))));
    box->accept();
    return true;
  }

  // A wait that has shown its dialog long enough is cancelled; true while one shows.
  bool CancelLongWait() {
    QWidget* wait = Visible("WaitDialog");
    if (wait == nullptr) return false;
    if (++waited_ == WaitBeforeCancel()) {
      std::fprintf(stderr, "window probe: cancelled a wait\n");
      if (auto* cancel = wait->findChild<QAbstractButton*>(QStringLiteral("Command1")))
        Click(cancel);
      answered_ = true;
    }
    return true;
  }

  bool Compose(QWidget* window) {
    for (int k = 0; k < 36; ++k) {
      auto* square = window->findChild<QWidget*>(QStringLiteral("Image1(%1)").arg(k));
      if (square == nullptr) return false;
      const char code = kCrowded[static_cast<std::size_t>(k / 6)][k % 6];
      if (code == '3') Click(square, Qt::RightButton);
      for (int n = 0; n < code - '0' && code != '3'; ++n) Click(square);
    }
    return true;
  }

  // Clicks the square whose name the board shows as `name`.
  static bool ClickSquare(QWidget* window, const QString& name) {
    for (int k = 0; k < 36; ++k) {
      auto* label = window->findChild<QLabel*>(QStringLiteral("Label2(%1)").arg(k));
      auto* square = window->findChild<QWidget*>(QStringLiteral("Image1(%1)").arg(k));
      if (label != nullptr && square != nullptr && label->text() == name) {
        Click(square);
        return true;
      }
    }
    return false;
  }

  // Starts the action: the menu command, and for the editor its board and 調べる.
  void Start(QWidget* window) {
    before_ = StageNumber(window);
    if (action_ == QLatin1String("solve")) {
      // Apart from this look: a save that fails holds the click in its message box.
      QTimer::singleShot(0, this, [this, window] {
        if (!ClickSquare(window, QStringLiteral("A")) || !ClickSquare(window, QStringLiteral("C")))
          End("no squares A and C", 4);
      });
      QTimer::singleShot(1000, this, [this] { answered_ = true; });
    }
    if (action_ == QLatin1String("hint")) Trigger(window, "メニューヒント");
    if (action_ == QLatin1String("newstage")) Trigger(window, "メニュー新しい面");
    if (action_ == QLatin1String("check")) {
      Trigger(window, "メニューエディタ");
      QTimer::singleShot(50, this, [this, window] {
        if (!Compose(window)) return End("no square", 4);
        if (auto* check = window->findChild<QWidget*>(QStringLiteral("Command3"))) Click(check);
      });
    }
  }

  // True once the action has been answered and nothing of it shows any more.
  bool Done(QWidget* window) {
    if (action_ == QLatin1String("next")) return true;
    if (QWidget* form7 = Visible("Form7")) {
      const QString level = qEnvironmentVariable("RIREZUR2_PROBE_LEVEL");
      if (auto* option = form7->findChild<QAbstractButton*>(QStringLiteral("Option") + level);
          option != nullptr && !level.isEmpty())
        Click(option);
      if (auto* ok = form7->findChild<QAbstractButton*>(QStringLiteral("Command1"))) Click(ok);
      return false;
    }
    if (CloseMessage()) {
      answered_ = true;
      return false;
    }
    if (CancelLongWait()) return false;
    // A new stage is shown at once, with no message.
    if (action_ == QLatin1String("newstage") && StageNumber(window) != before_) answered_ = true;
    // The editor is left with 取消, clicked again until it goes: a click while the cancelled wait
    // still stops is dropped.
    if (answered_ && action_ == QLatin1String("check")) {
      auto* cancel = window->findChild<QWidget*>(QStringLiteral("Command2"));
      if (cancel != nullptr && cancel->isVisible()) {
        if (leaving_++ % 20 == 0) Click(cancel);
        return false;
      }
    }
    return answered_;
  }

  void Look() {
    QWidget* window = Visible("Form1");
    if (window == nullptr) CloseMessage();
    if (window != nullptr && window->windowHandle() != nullptr &&
        window->windowHandle()->isExposed()) {
      if (!started_) {
        started_ = true;
        Start(window);
      } else if (settled_ < 20) {
        // Twenty looks in a row with the action answered, so that its wait has ended.
        settled_ = Done(window) ? settled_ + 1 : 0;
      } else if (shown_.isEmpty() || ++sinceClick_ % 100 == 0) {
        if (shown_.isEmpty()) shown_ = StageNumber(window);
        auto* next = window->findChild<QWidget*>(QStringLiteral("Label6"));
        if (next == nullptr) return End("no ＮＥＸＴ", 4);
        Click(next);
      } else if (StageNumber(window) != shown_) {
        std::fprintf(stderr, "window probe: the window answered (%s, then %s)\n",
                     qPrintable(shown_), qPrintable(StageNumber(window)));
        QCoreApplication::quit();
        return;
      }
    }
    if (++tries_ == kTries + WaitBeforeCancel()) return End("the window did not answer", 5);
    QTimer::singleShot(10, this, [this] { Look(); });
  }

  static void End(const char* why, int status) {
    std::fprintf(stderr, "window probe: %s\n", why);
    QCoreApplication::exit(status);
  }

  QString action_;
  bool started_ = false;
  QString before_;  // the stage number before the action
  bool answered_ = false;
  int leaving_ = 0;  // looks since the editor was first to be left
  int settled_ = 0;
  int waited_ = 0;
  QString shown_;  // the stage number before ＮＥＸＴ
  int sinceClick_ = 0;
  int tries_ = 0;
};

}  // namespace

class WindowProbePlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "probe.json")

 public:
  QObject* create(const QString&, const QString&) override { return new Probe; }
};

#include "probe_plugin.moc"
