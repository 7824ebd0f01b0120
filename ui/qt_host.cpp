/*
 * Turns the game logic's requests into modal Qt windows and hands the player's answer back as the
 * return value, so a caller is held until its box closes. Message boxes run through
 * ShowMessageBox, and the other dialogs start with BeforeDialog; both paths refresh the main
 * window and queue the scripted answer before the nested event loop begins. The waits refresh the
 * window too but queue no answer, and a window closed during one leads to EndProgram. Attach
 * supplies the game and window pointers, and most paths check for a missing window.
 */
#include "ui/qt_host.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/new_stage_dialog.h"
#include "ui/qt_look.h"
#include "ui/wait_dialog.h"

namespace rirezur2 {

namespace {

// The window manager's frame is not known before the box is shown; this much is kept free for it
// at the window's right and bottom edges.
constexpr int kFrameAllowance = 8;

// A message box that moves itself, once its size is known, to where `place` says.
class PlacedMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  std::function<QPoint(QSize)> place;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);  // sizes the box and centres it over the window
    // The size is only final after the base class has handled the event, so the move has to come
    // second.
    if (place) move(place(frameGeometry().size()));
  }
};

// The top left corner of a box of `size` centred over `area`, moved where it must to lie within
// `inside`; a box larger than `inside` keeps to its top left.
QPoint CentredWithin(QSize size, const QRect& area, const QRect& inside) {
  // QRect's centre rounds down, hence the 1: an area from x 100, 200 wide, has its centre at 199,
  // so a box 80 wide starts at 199 + 1 - 40 = 160 and covers 160 to 239, with 60 pixels free on
  // both sides.
  const int x = area.center().x() + 1 - size.width() / 2;
  const int y = area.center().y() + 1 - size.height() / 2;
  // The upper bound is applied first and the lower one last, so the lower one wins. With `inside`
  // from 0 to 399, a box 500 wide is first pushed to -100 or less and then brought back to 0.
  return QPoint(std::max(inside.left(), std::min(x, inside.right() + 1 - size.width())),
                std::max(inside.top(), std::min(y, inside.bottom() + 1 - size.height())));
}

}  // namespace

void QtHost::MessageBox(const std::string& text, const std::string& title) {
  ShowMessageBox(text, title, nullptr);
}

void QtHost::MessageBoxOver(const std::string& text, const std::string& title, const Place& area) {
  ShowMessageBox(text, title, &area);
}

void QtHost::ShowMessageBox(const std::string& text, const std::string& title, const Place* area) {
  if (window_ != nullptr) window_->Mirror();
  QString shown = Utf8(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  PlacedMessageBox box(QMessageBox::NoIcon, Utf8(title), shown, QMessageBox::Ok, window_);
  box.setObjectName(QStringLiteral("MessageBox"));
  // Keeps Qt from guessing that a text with angle brackets is rich text.
  box.setTextFormat(Qt::PlainText);
  // Without an area, or without a window to convert it to screen coordinates, the box stays where
  // QMessageBox puts it.
  if (area != nullptr && window_ != nullptr) {
    const QRect over = window_->OnScreen(*area);
    const QRect inside =
        window_->ClientOnScreen().adjusted(0, 0, -kFrameAllowance, -kFrameAllowance);
    // Captured by value: both rectangles are gone by the time exec() shows the box and calls this.
    box.place = [over, inside](QSize size) { return CentredWithin(size, over, inside); };
  }
  // Must come before exec(), which does not return until the box is closed.
  AnswerOnceUp();
  box.exec();
}

void QtHost::Beep() {
  QApplication::beep();
}

WindowPlace QtHost::BeforeDialog() {
  WindowPlace form1;
  if (window_ != nullptr) {
    window_->Mirror();
    form1 = window_->FrameInTwips();
  }
  AnswerOnceUp();
  return form1;
}

bool QtHost::ShowDialog(Dialog dialog) {
  if (game_ == nullptr) return false;
  const WindowPlace form1 = BeforeDialog();
  return RunDialog(dialog, game_->data, game_->play, *this, form1, window_);
}

std::optional<int> QtHost::ShowForm7(int checkedLevel) {
  const WindowPlace form1 = BeforeDialog();
  return RunForm7(checkedLevel, form1, window_);
}

bool QtHost::Wait(WaitFor what, const std::function<void(const std::atomic<bool>& cancel)>& work) {
  return WaitWithStatus(what, work, {});
}

bool QtHost::WaitWithStatus(WaitFor what,
                            const std::function<void(const std::atomic<bool>& cancel)>& work,
                            const std::function<std::string()>& status) {
  if (window_ != nullptr) window_->Mirror();
  const WaitEnd end = RunWithProgress(window_, work, what, status);
  // The player closed the window while the work ran: it has stopped, and the program ends as a
  // close of the window ends it at any other time.
  if (end == WaitEnd::Closed) EndProgram(*this, 0);
  return end == WaitEnd::Finished;
}

// One StepsWait spans all the steps, while `after` runs between them, outside the wait. If the
// player cancels during step 1 of 3, work(0), after(0) and work(1) have been called, but not
// after(1), and the result is false. A count of 0 calls neither function and gives true.
bool QtHost::WaitForEach(WaitFor what, int count,
                         const std::function<void(int, const std::atomic<bool>& cancel)>& work,
                         const std::function<void(int)>& after) {
  if (window_ != nullptr) window_->Mirror();
  StepsWait wait(window_, what, count);
  for (int i = 0; i < count; ++i) {
    wait.SetDone(i);
    const WaitEnd end = wait.Run([&](const std::atomic<bool>& cancel) { work(i, cancel); });
    if (end == WaitEnd::Closed) EndProgram(*this, 0);
    if (end == WaitEnd::Cancelled) return false;
    after(i);
  }
  return true;
}

std::string QtHost::ClipboardText() {
  return QGuiApplication::clipboard()->text().toStdString();
}

void QtHost::SetClipboardText(const std::string& text) {
  QGuiApplication::clipboard()->setText(Utf8(text));
}

std::optional<std::string> QtHost::AskFile(const FileQuestion& question) {
  BeforeDialog();
  QFileDialog dialog(window_, Utf8(question.title));
  dialog.setObjectName(QStringLiteral("FileDialog"));
  dialog.setDirectory(lastFolder_.empty() ? QDir::homePath() : QString::fromStdString(lastFolder_));
  dialog.setNameFilters(
      {QStringLiteral("面のファイル (*.txt)"), QStringLiteral("すべてのファイル (*)")});
  if (question.forSaving) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added when the typed name has no suffix: "stage" comes back as "stage.txt".
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(Utf8(question.suggestedName));
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString path = dialog.selectedFiles().front();
  // Reached only after an accepted choice, so cancelling keeps the earlier folder. Opening and
  // saving share it.
  lastFolder_ = QFileInfo(path).absolutePath().toStdString();
  // The caller gets the path in the file system's encoding, ready for file functions, whereas
  // lastFolder_ is kept as UTF-8 for Qt.
  return QFile::encodeName(path).toStdString();
}

std::optional<int> QtHost::AskChoice(const std::string& title, const std::string& text,
                                     const std::vector<std::string>& choices) {
  BeforeDialog();
  QDialog dialog(window_, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  dialog.setObjectName(QStringLiteral("ChoiceDialog"));
  dialog.setWindowTitle(Utf8(title));
  auto* layout = new QVBoxLayout(&dialog);
  QString shown = Utf8(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  auto* label = new QLabel(shown, &dialog);
  label->setTextFormat(Qt::PlainText);  // the text names a file
  layout->addWidget(label);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  layout->addLayout(buttons);
  // Stays empty when the player cancels or closes the dialog, since only a choice button sets it.
  std::optional<int> chosen;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    auto* button = new QPushButton(Utf8(choices[i]), &dialog);
    button->setObjectName(QStringLiteral("Choice%1").arg(i + 1));
    button->setDefault(i == 0);
    // `i` is copied because the loop moves on before a click. The result counts from 0 although
    // the object names count from 1: Choice2 gives 1.
    QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &chosen, i] {
      chosen = static_cast<int>(i);
      dialog.accept();
    });
    buttons->addWidget(button);
  }
  auto* cancel = new QPushButton(QStringLiteral("キャンセル"), &dialog);
  cancel->setObjectName(QStringLiteral("Command2"));
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  buttons->addWidget(cancel);
  // With no choices there is no Choice1 to find, and the lookup would give null.
  if (!choices.empty()) dialog.findChild<QPushButton*>(QStringLiteral("Choice1"))->setFocus();
  dialog.exec();
  return chosen;
}

void QtHost::AnswerOnceUp() {
  if (!answer_) return;
  // The box's own event loop runs the posted call once the box is shown and modal.
  QTimer::singleShot(0, [this] {
    // Looked up when the timer fires, not when it is set, because the box does not exist yet at
    // that point. With no modal box up, the answer is not called.
    if (QWidget* box = QApplication::activeModalWidget()) answer_(*box);
  });
}

void QtHost::Quit(int exitStatus) {
  // Kept as well as passed to exit(), which has no effect when no event loop is running;
  // ExitStatus() still reports it.
  exitStatus_ = exitStatus;
  if (window_ != nullptr) {
    window_->SetEnded();
    window_->hide();
  }
  QCoreApplication::exit(exitStatus);
}

}  // namespace rirezur2
