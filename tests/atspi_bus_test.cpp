// What a screen reader hears of the game, read on a real accessibility bus as an AT-SPI client
// reads it: the window as the program wires it, on X (a private Xvfb), its accessibility bridge
// on a private D-Bus with at-spi2-core's registry, and a client on the same bus that registers for
// the events, as Orca does, and reads the objects they come from back. For each kind of event the
// player makes by keys, what is sent (the focused square's change of name, the notice, a focus)
// and what the client reads back (the name in the event, the object's name and role).

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDialog>
#include <QKeyEvent>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/real_window.h"

namespace rirezur2 {
namespace {

// A program of the private desktop, ended when the tests are done (or end otherwise). One that
// tells where it can be reached (Xvfb its display, the bus its address) writes that as its first
// line on file 3.
class Child {
 public:
  explicit Child(const std::vector<std::string>& argv) {
    int line[2];
    if (pipe2(line, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // It ends with the test, also with one that crashes.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      dup2(line[1], 3);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      std::vector<char*> args;
      for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    close(line[1]);
    reader_ = line[0];
  }
  ~Child() {
    if (reader_ >= 0) close(reader_);
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The first line the program writes on file 3, within 10 seconds; empty if none.
  std::string Line() const {
    std::string text;
    const QDeadlineTimer deadline(10000);
    pollfd wait{reader_, POLLIN, 0};
    while (text.find('\n') == std::string::npos && !deadline.hasExpired()) {
      if (poll(&wait, 1, static_cast<int>(deadline.remainingTime())) <= 0) break;
      char chunk[256];
      const ssize_t got = read(reader_, chunk, sizeof chunk);
      if (got <= 0) break;
      text.append(chunk, static_cast<std::size_t>(got));
    }
    return text.substr(0, text.find('\n'));
  }

 private:
  pid_t pid_ = -1;
  int reader_ = -1;
};

const QString kObjectEvents = QStringLiteral("org.a11y.atspi.Event.Object");
const QString kFocusEvents = QStringLiteral("org.a11y.atspi.Event.Focus");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
// The end of one key's events: a signal the test sends on the bridge's own connection after the
// key, which the bus hands on after every signal the bridge sent before it.
const QString kBarrier = QStringLiteral("org.rirezur2.Test");

// A client of the accessibility bus, as a screen reader is one: it asks the registry for the
// events, hears them and asks their objects back.
class Client : public QObject {
  Q_OBJECT

 public:
  struct Event {
    QString sender, path, interface, member, kind;
    int detail1 = 0;
    QVariant data;  // the event's own datum: a name, or a reference to an object
  };

  explicit Client(const QString& address)
      : bus_(QDBusConnection::connectToBus(address, QStringLiteral("rirezur2-client"))) {
    for (const char* member : {"PropertyChange", "StateChanged"}) {
      bus_.connect({}, {}, kObjectEvents, QString::fromLatin1(member), this,
                   SLOT(Hear(QDBusMessage)));
    }
    bus_.connect({}, {}, kFocusEvents, QStringLiteral("Focus"), this, SLOT(Hear(QDBusMessage)));
    bus_.connect({}, {}, kBarrier, QStringLiteral("Barrier"), this, SLOT(Hear(QDBusMessage)));
  }
  ~Client() override { QDBusConnection::disconnectFromBus(QStringLiteral("rirezur2-client")); }

  // Asks for every object event and every focus, as Orca does for those it presents.
  void Register() const {
    for (const char* event : {"object:", "focus:"}) {
      QDBusMessage call =
          QDBusMessage::createMethodCall(kRegistry, QStringLiteral("/org/a11y/atspi/registry"),
                                         kRegistry, QStringLiteral("RegisterEvent"));
      call << QString::fromLatin1(event) << QStringList() << QString();
      Call(call);
    }
  }

  // The reply to `call`, waited for with the events going on, as this process's own bridge answers
  // it (also from within a dialog's event loop); empty after 10 seconds.
  QVariantList Call(const QDBusMessage& call) const {
    const QDBusPendingCall pending = bus_.asyncCall(call, 10000);
    const QDeadlineTimer deadline(10000);
    while (!pending.isFinished() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pending.isFinished() ? pending.reply().arguments() : QVariantList();
  }

  // A property of the object that sent `event`: its name or description.
  QString Property(const Event& event, const char* property) const {
    QDBusMessage get = QDBusMessage::createMethodCall(
        event.sender, event.path, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << kAccessible << QString::fromLatin1(property);
    const QVariantList reply = Call(get);
    if (reply.isEmpty()) return {};
    return qvariant_cast<QDBusVariant>(reply.front()).variant().toString();
  }
  QString RoleName(const Event& event) const {
    const QVariantList reply = Call(QDBusMessage::createMethodCall(
        event.sender, event.path, kAccessible, QStringLiteral("GetRoleName")));
    return reply.isEmpty() ? QString() : reply.front().toString();
  }

  // Waits until the bridge is on and sends the events asked for: a change of the application's
  // name is heard; false after 10 seconds.
  bool HearsTheBridge() {
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
      if (QAccessible::isActive()) {
        QAccessibleEvent probe(QAccessible::queryAccessibleInterface(qApp),
                               QAccessible::NameChanged);
        QAccessible::updateAccessibility(&probe);
        const bool heard = Settle() && !events.empty();
        events.clear();
        if (heard) return true;
      }
      QTest::qWait(50);
    }
    return false;
  }

  // Waits until every signal the bridge has sent so far has been heard; false after 10 seconds.
  bool Settle() {
    const int barrier = ++barriersSent_;
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/rirezur2/test"), kBarrier,
                                                     QStringLiteral("Barrier"));
    signal << barrier;
    QDBusConnection(QStringLiteral("a11y")).send(signal);
    const QDeadlineTimer deadline(10000);
    while (barriersHeard_ < barrier && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return barriersHeard_ >= barrier;
  }

  std::vector<Event> events;

 public slots:
  void Hear(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    if (message.interface() == kBarrier) {
      barriersHeard_ = std::max(barriersHeard_, args.value(0).toInt());
      return;
    }
    Event event{
        message.service(), message.path(), message.interface(), message.member(), {}, 0, {}};
    if (args.size() >= 4) {
      event.kind = args[0].toString();
      event.detail1 = args[1].toInt();
      event.data = qvariant_cast<QDBusVariant>(args[3]).variant();
    }
    events.push_back(event);
  }

 private:
  QDBusConnection bus_;
  int barriersSent_ = 0;
  int barriersHeard_ = 0;
};

Client* client = nullptr;

// One thing the player does by keys on normal stage 1 (A, B and C in a row: A shell-up, B
// belly-up, C empty), after `before`, and what a screen reader then hears.
struct HeardCase {
  const char* name;
  std::vector<Qt::Key> before;
  Qt::Key key;
  const char* newName;  // the focused square's new name, told in the event; nullptr for none
  const char* focus;    // the name of a square that took the focus; nullptr for none
  const char* notice;   // the notice's name; nullptr for none
  // A menu item triggered after `before`; with `item`, triggered in the place of `key`.
  const char* itemBefore = nullptr;
  const char* item = nullptr;
};

void PrintTo(const HeardCase& c, std::ostream* out) {
  *out << c.name;
}

const HeardCase kHeardCases[] = {
    {"Select", {Qt::Key_Right}, Qt::Key_Space, "A：選んだカメ（甲らが上）", nullptr, "JUMP 0"},
    {"Deselect",
     {Qt::Key_Right, Qt::Key_Space},
     Qt::Key_Backspace,
     "A：甲らが上のカメ",
     nullptr,
     nullptr},
    {"JumpThatClears",
     {Qt::Key_Right, Qt::Key_Space, Qt::Key_Right, Qt::Key_Right},
     Qt::Key_Space,
     "C：甲らが上のカメ",
     nullptr,
     "A：空きマス、B：甲らが上のカメ、JUMP 1、クリア　おめでとう！、Best solution!、"
     "あなたの記録更新！"},
    {"Undo",
     {Qt::Key_Right, Qt::Key_Space, Qt::Key_Right, Qt::Key_Right, Qt::Key_Space},
     Qt::Key_Backspace,
     "C：空きマス",
     nullptr,
     "A：甲らが上のカメ、B：お腹が上のカメ、JUMP 0"},
    {"Restart",
     {Qt::Key_Right, Qt::Key_Space, Qt::Key_Right, Qt::Key_Right, Qt::Key_Space},
     Qt::Key_F5,
     nullptr,
     "A：甲らが上のカメ",
     "第 1 問、通常モード、クリア"},
    {"NextStage",
     {Qt::Key_Right},
     Qt::Key_PageDown,
     nullptr,
     "A：甲らが上のカメ",
     "第 2 問、通常モード"},
    // B cannot jump: the message box is the reader's to read; afterwards the board is as it was
    // and only the counter, which now shows 0, is told.
    {"RefusedPiece", {Qt::Key_Right, Qt::Key_Right}, Qt::Key_Space, nullptr, nullptr, "JUMP 0"},
    // １手進める is heard as １手戻し is: the square with the focus, then the others, the counter
    // and the messages of the solve it makes again (a tie: no record of the player's).
    {"Redo",
     {Qt::Key_Right, Qt::Key_Space, Qt::Key_Right, Qt::Key_Right, Qt::Key_Space, Qt::Key_Backspace},
     Qt::Key_unknown,
     "C：甲らが上のカメ",
     nullptr,
     "A：空きマス、B：甲らが上のカメ、JUMP 1、クリア　おめでとう！、Best solution!",
     nullptr,
     "メニュー進める"},
    // A replay is heard as it starts, what it replays and how far, and at each step as a jump.
    {"ReplayStarts",
     {Qt::Key_Right},
     Qt::Key_unknown,
     nullptr,
     nullptr,
     "最善の解答、0 / 1 ジャンプ",
     nullptr,
     "メニュー最善の解答"},
    {"ReplayStep",
     {Qt::Key_Right},
     Qt::Key_Right,
     "A：空きマス",
     nullptr,
     "B：甲らが上のカメ、C：甲らが上のカメ、JUMP 1、1 / 1 ジャンプ",
     "メニュー最善の解答"},
};

class OnTheBus : public testing::RealWindow {
 protected:
  OnTheBus() { Activate(); }

  void Activate() {
    if (window->isActiveWindow()) return;
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
  }
  // A key, pressed and released, to the control with the focus. Not as the window system delivers
  // it: Qt's bridge holds such a key back until the registry has offered it to the screen readers,
  // and hands it on later. The window, without a window manager to do it, is made active again
  // once a box has closed.
  void Key(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window;
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(focus, &press);
    QApplication::sendEvent(focus, &release);
    Activate();
  }
};

class HeardOnTheBus : public OnTheBus, public ::testing::WithParamInterface<HeardCase> {};

TEST_P(HeardOnTheBus, WhatIsSentAndWhatTheClientReadsBack) {
  const HeardCase& c = GetParam();
  for (Qt::Key key : c.before) Key(key);
  if (c.itemBefore != nullptr) Trigger(c.itemBefore);
  ASSERT_TRUE(client->Settle());
  client->events.clear();
  if (c.item != nullptr) {
    Trigger(c.item);
  } else {
    Key(c.key);
  }
  ASSERT_TRUE(client->Settle());

  std::vector<std::string> newNames, focuses, notices;
  for (const Client::Event& event : client->events) {
    if (event.member == "PropertyChange" && event.kind == "accessible-name" &&
        event.data.typeId() == QMetaType::QString) {
      // The name in the event is the object's own.
      EXPECT_EQ(event.data.toString(), client->Property(event, "Name"));
      newNames.push_back(event.data.toString().toStdString());
    } else if (event.interface == kFocusEvents) {
      focuses.push_back(client->Property(event, "Name").toStdString());
    } else if (event.member == "StateChanged" && event.kind == "showing" && event.detail1 == 1 &&
               client->RoleName(event) == "notification") {
      notices.push_back(client->Property(event, "Name").toStdString());
    }
  }
  const auto expected = [](const char* text) {
    return text != nullptr ? std::vector<std::string>{text} : std::vector<std::string>{};
  };
  EXPECT_EQ(newNames, expected(c.newName));
  EXPECT_EQ(focuses, expected(c.focus));
  EXPECT_EQ(notices, expected(c.notice));
}

INSTANTIATE_TEST_SUITE_P(Keys, HeardOnTheBus, ::testing::ValuesIn(kHeardCases),
                         [](const ::testing::TestParamInfo<HeardCase>& info) {
                           return std::string(info.param.name);
                         });

// The stage list opens with the focus on the current stage's row: the client hears the focus go
// to that row's first cell, and reads the cell's role and name back.
TEST_F(OnTheBus, TheStageListOpensOnTheCurrentStagesRow) {
  Key(Qt::Key_PageDown);
  Key(Qt::Key_PageDown);
  ASSERT_TRUE(client->Settle());
  client->events.clear();
  std::vector<std::string> focuses;
  ThenAnswer([&focuses](QWidget& list) {
    EXPECT_EQ(list.objectName(), "Form6");
    list.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&list));
    EXPECT_TRUE(QTest::qWaitFor([&focuses] {
      EXPECT_TRUE(client->Settle());
      for (const Client::Event& event : client->events) {
        if (event.interface == kFocusEvents)
          focuses.push_back(client->RoleName(event).toStdString() + ": " +
                            client->Property(event, "Name").toStdString());
      }
      client->events.clear();
      return !focuses.empty() && focuses.back().rfind("cell: ", 0) == 0;
    }));
    static_cast<QDialog&>(list).reject();
  });
  Trigger("メニュー一覧");
  ASSERT_FALSE(focuses.empty());
  EXPECT_EQ(focuses.back(), "cell: 面 3");
}

// The accessibility bus of the session, as a screen reader finds it: at-spi-bus-launcher's, asked
// on the session bus, with the screen reader marked on there as Orca marks it. Empty if there is
// none within 10 seconds.
QString AccessibilityBus() {
  const QDBusConnection session = QDBusConnection::sessionBus();
  const QString launcher = QStringLiteral("org.a11y.Bus");
  const QString path = QStringLiteral("/org/a11y/bus");
  const QDeadlineTimer deadline(10000);
  while (!session.interface()->isServiceRegistered(launcher).value()) {
    if (deadline.hasExpired()) return {};
    QTest::qWait(20);
  }
  QDBusMessage on = QDBusMessage::createMethodCall(
      launcher, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
  on << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled")
     << QVariant::fromValue(QDBusVariant(true));
  session.call(on);
  const QDBusMessage reply =
      session.call(QDBusMessage::createMethodCall(launcher, path, launcher, "GetAddress"));
  return reply.arguments().isEmpty() ? QString() : reply.arguments().front().toString();
}

// Whether the X server of display number `display` takes a connection, on its socket in the
// abstract namespace or in the file system, where X's clients look for it.
bool XServerAnswers(const std::string& display) {
  if (display.empty()) return false;
  const std::string path = "/tmp/.X11-unix/X" + display;
  for (const bool abstract : {true, false}) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    const bool answers = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    close(fd);
    if (answers) return true;
  }
  return false;
}

// The tests' status, run on the private desktop; 1, with a line that says why, where it cannot
// be had.
int RunOnAPrivateDesktop(int& argc, char** argv) {
  // The private desktop: an X server, a session bus, and at-spi2-core's bus launcher on it, which
  // starts the accessibility bus, whose registry starts as the first client asks for it. Its
  // settings stay in memory, away from the user's own.
  // Now and then, on a busy machine, the display Xvfb names takes no connection: that server is
  // ended and another one started.
  std::unique_ptr<Child> x;
  std::string display;
  for (int tries = 0; tries < 3 && !XServerAnswers(display); ++tries) {
    x.reset();
    x = std::make_unique<Child>(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0",
                                                         "1280x1024x24", "-nolisten", "tcp"});
    display = x->Line();
  }
  const Child session({"dbus-daemon", "--session", "--nofork", "--print-address=3"});
  const std::string address = session.Line();
  if (!XServerAnswers(display) || address.empty()) {
    std::fprintf(stderr, "Xvfb (xvfb) and dbus-daemon (dbus-daemon) must run for this test\n");
    return 1;
  }
  setenv("DISPLAY", (":" + display).c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  unsetenv("AT_SPI_BUS_ADDRESS");
  const Child launcher({"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"});

  QApplication app(argc, argv);
  const QString accessibility = AccessibilityBus();
  if (accessibility.isEmpty()) {
    std::fprintf(stderr, "at-spi-bus-launcher (at-spi2-core) must run for this test\n");
    return 1;
  }
  Client listener(accessibility);
  listener.Register();
  if (!listener.HearsTheBridge()) {
    std::fprintf(stderr, "Qt's accessibility bridge sends nothing on the accessibility bus\n");
    return 1;
  }
  client = &listener;
  const int status = RUN_ALL_TESTS();
  client = nullptr;
  return status;
}

}  // namespace
}  // namespace rirezur2

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The bus launcher's own children, the accessibility bus and its registry, outlive it by a
  // moment: they come to this process, which reaps them, instead of staying as zombies.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  const int status = rirezur2::RunOnAPrivateDesktop(argc, argv);
  const QDeadlineTimer deadline(5000);
  while (!deadline.hasExpired()) {
    const pid_t reaped = waitpid(-1, nullptr, WNOHANG);
    if (reaped < 0) break;
    if (reaped == 0) usleep(10000);
  }
  return status;
}

#include "atspi_bus_test.moc"
