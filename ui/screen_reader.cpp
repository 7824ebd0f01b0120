#include "ui/screen_reader.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QEvent>
#include <QStringList>
#include <QWidget>

#include <algorithm>

#include "ui/qt_look.h"

namespace rirezur2 {

namespace {

// The notice's widget: no pixels and no focus, only an accessible object of the notification
// role.
class NoticeBoard : public QWidget {
 public:
  explicit NoticeBoard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ScreenReaderNotice"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
  }
};

QAccessibleInterface* NoticeInterface(const QString& /*key*/, QObject* object) {
  auto* board = dynamic_cast<NoticeBoard*>(object);
  return board != nullptr ? new QAccessibleWidget(board, QAccessible::Notification) : nullptr;
}

// Qt 6.4's AT-SPI bridge tells of a new accessible name with a reference to the object where the
// name belongs (later versions of Qt send the name). The same signal with the name, on the
// bridge's own connection ("a11y", the accessibility bus), comes from the same application and
// object, so that a client reads it as the object's change: Orca speaks it for the object with
// the focus. Where Qt sends the name itself, Orca hears the same name twice and says it once.
// Without the bridge's connection (no accessibility bus) nothing is sent.
void TellNewName(QWidget* widget) {
  const QDBusConnection bus(QStringLiteral("a11y"));
  QAccessibleInterface* object = QAccessible::queryAccessibleInterface(widget);
  if (!bus.isConnected() || object == nullptr) return;
  const QString prefix = QStringLiteral("/org/a11y/atspi/accessible/");
  QDBusMessage signal = QDBusMessage::createSignal(
      prefix + QString::number(QAccessible::uniqueId(object)),
      QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("PropertyChange"));
  QDBusArgument application;
  application.beginStructure();
  application << bus.baseService() << QDBusObjectPath(prefix + QStringLiteral("root"));
  application.endStructure();
  signal << QStringLiteral("accessible-name") << 0 << 0
         << QVariant::fromValue(QDBusVariant(object->text(QAccessible::Name)))
         << QVariant::fromValue(application);
  bus.send(signal);
}

bool Appeared(const LabelState& before, const LabelState& after) {
  return after.visible && !after.caption.empty() &&
         (!before.visible || before.caption != after.caption);
}

}  // namespace

QString SquareName(const Form1State& form, int k) {
  const QString description = PieceDescription(form.Image1[k].picture);
  const LabelState& name = form.Label2[k];
  if (name.caption.empty() || !name.visible) return description;
  return Utf8(name.caption) + QStringLiteral("：") + description;
}

QString NoticeOf(const Form1State& before, const Form1State& after, int focused) {
  QStringList parts;
  const bool shownAnew = before.Label1.caption != after.Label1.caption ||
                         before.Label24.caption != after.Label24.caption ||
                         (!before.Label20.caption.empty() && after.Label20.caption.empty());
  if (shownAnew) {
    parts << QStringLiteral("第 %1 問").arg(Utf8(after.Label1.caption).trimmed());
    if (!after.Label24.caption.empty()) parts << Utf8(after.Label24.caption);
    if (after.Image2.visible) parts << QStringLiteral("クリア");
  } else {
    for (int k = 0; k < kCellCount; ++k) {
      if (k == focused || !after.Image1[k].visible) continue;
      const QString name = SquareName(after, k);
      if (name != SquareName(before, k)) parts << name;
    }
  }
  if (!after.Label20.caption.empty() && after.Label20.caption != before.Label20.caption)
    parts << Utf8(after.Label3.caption) + QLatin1Char(' ') + Utf8(after.Label20.caption);
  for (const auto member : {&Form1State::Label21, &Form1State::Label22, &Form1State::Label23}) {
    if (Appeared(before.*member, after.*member)) parts << Utf8((after.*member).caption);
  }
  const ReplayPanelState& replay = after.ReplayPanel;
  if (replay.visible && !before.ReplayPanel.visible) parts << Utf8(replay.title);
  if (replay.visible &&
      (!before.ReplayPanel.visible || replay.caption != before.ReplayPanel.caption))
    parts << Utf8(replay.caption);
  return parts.join(QStringLiteral("、"));
}

ScreenReaderBridge::ScreenReaderBridge(QWidget* window,
                                       const std::array<QWidget*, kCellCount>& squares)
    : QObject(window), window_(window), squares_(squares), notice_(new NoticeBoard(window)) {
  static const bool installed = [] {
    QAccessible::installFactory(&NoticeInterface);
    return true;
  }();
  (void)installed;
  window_->installEventFilter(this);
}

int ScreenReaderBridge::FocusedSquare() const {
  const auto found = std::find(squares_.begin(), squares_.end(), QApplication::focusWidget());
  return found != squares_.end() ? static_cast<int>(found - squares_.begin()) : kNoCell;
}

ScreenReaderBridge::Before ScreenReaderBridge::Watch(const Form1State& form) const {
  if (!QAccessible::isActive()) return {};
  return Before{form, FocusedSquare()};
}

void ScreenReaderBridge::Tell(const Before& before, const Form1State& after) {
  if (!before.form || !QAccessible::isActive()) return;
  const int focused = FocusedSquare();
  if (focused != kNoCell && focused == before.focused &&
      SquareName(*before.form, focused) != SquareName(after, focused))
    TellNewName(squares_[focused]);
  const QString notice = NoticeOf(*before.form, after, focused);
  if (notice.isEmpty()) return;
  if (window_->isActiveWindow()) {
    Notify(notice);
  } else {
    pending_ += (pending_.isEmpty() ? QString() : QStringLiteral("、")) + notice;
  }
}

void ScreenReaderBridge::Notify(const QString& text) {
  notice_->setAccessibleName(text);
  QAccessibleEvent shown(notice_, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}

bool ScreenReaderBridge::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::WindowActivate && !pending_.isEmpty()) {
    Notify(pending_);
    pending_.clear();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace rirezur2
