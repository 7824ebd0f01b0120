#include "ui/qt_host.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/qt_look.h"
#include "ui/wait_dialog.h"

namespace rirezur2 {

void QtHost::MessageBox(const std::string& text, const std::string& title) {
  if (window_ != nullptr) window_->Mirror();
  QString shown = Utf8(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QMessageBox box(QMessageBox::NoIcon, Utf8(title), shown, QMessageBox::Ok, window_);
  box.setObjectName(QStringLiteral("MessageBox"));
  box.setTextFormat(Qt::PlainText);
  AnswerOnceUp();
  box.exec();
}

void QtHost::Beep() {
  QApplication::beep();
}

bool QtHost::ShowDialog(Dialog dialog) {
  WindowPlace form1;
  if (window_ != nullptr) {
    window_->Mirror();
    form1 = window_->FrameInTwips();
  }
  if (model_ == nullptr) return false;
  AnswerOnceUp();
  return RunDialog(dialog, *model_, *this, form1, window_);
}

bool QtHost::Wait(const std::function<void(const std::atomic<bool>& cancel)>& work) {
  if (window_ != nullptr) window_->Mirror();
  const WaitEnd end = RunWithProgress(window_, work);
  // The player closed the window while the work ran: it has stopped, and the program ends as a
  // close of the window ends it at any other time.
  if (end == WaitEnd::Closed) EndProgram(*this, 0);
  return end == WaitEnd::Finished;
}

void QtHost::AnswerOnceUp() {
  if (!answer_) return;
  // The box's own event loop runs the posted call once the box is shown and modal.
  QTimer::singleShot(0, [this] {
    if (QWidget* box = QApplication::activeModalWidget()) answer_(*box);
  });
}

void QtHost::Quit(int exitStatus) {
  exitStatus_ = exitStatus;
  if (window_ != nullptr) {
    window_->SetEnded();
    window_->hide();
  }
  QCoreApplication::exit(exitStatus);
}

}  // namespace rirezur2
