// A plugin that Qt loads into the real game when the environment names it
// (QT_QPA_GENERIC_PLUGINS=rirezur2firststartprobe, QT_PLUGIN_PATH=its folder), for the test of
// the first start. Once the window shows, it clicks ＮＥＸＴ as the window system would and
// watches the stage number change: proof that the window answers. It then ends the program
// through the application's own loop, so that the game's status is that loop's, and says on
// stderr what it saw. A window that never answers never runs its timers, and the test's own
// time limit tells that.

#include <QApplication>
#include <QGenericPlugin>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

constexpr int kTries = 500;  // of 10 ms each

class Probe : public QObject {
 public:
  Probe() {
    QTimer::singleShot(0, this, [this] { Look(); });
  }

 private:
  static QWidget* Window() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == QStringLiteral("Form1") && widget->isVisible()) return widget;
    }
    return nullptr;
  }
  static QString StageNumber(QWidget* window) {
    auto* label = window->findChild<QLabel*>(QStringLiteral("Label1"));
    return label != nullptr ? label->text() : QString();
  }

  void Look() {
    QWidget* window = Window();
    if (window != nullptr && window->windowHandle() != nullptr &&
        window->windowHandle()->isExposed()) {
      if (shown_.isEmpty()) {
        shown_ = StageNumber(window);
        auto* next = window->findChild<QWidget*>(QStringLiteral("Label6"));
        if (next == nullptr) return End("no ＮＥＸＴ", 4);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          next->mapTo(window, next->rect().center()));
      }
      if (StageNumber(window) != shown_) {
        std::fprintf(stderr, "first start probe: the window answered (%s, then %s)\n",
                     qPrintable(shown_.trimmed()), qPrintable(StageNumber(window).trimmed()));
        QCoreApplication::quit();
        return;
      }
    }
    if (++tries_ == kTries) return End("the window did not answer ＮＥＸＴ", 5);
    QTimer::singleShot(10, this, [this] { Look(); });
  }

  static void End(const char* why, int status) {
    std::fprintf(stderr, "first start probe: %s\n", why);
    QCoreApplication::exit(status);
  }

  QString shown_;
  int tries_ = 0;
};

}  // namespace

class FirstStartProbePlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "probe.json")

 public:
  QObject* create(const QString&, const QString&) override { return new Probe; }
};

#include "probe_plugin.moc"
