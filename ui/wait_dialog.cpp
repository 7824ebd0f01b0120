#include "ui/wait_dialog.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <exception>
#include <memory>

#include "ui/qt_look.h"

namespace rirezur2 {

namespace {

constexpr const char* kSearching = "最善の手を調べています…";
// How often the window's thread looks whether the work has ended.
constexpr std::chrono::milliseconds kPoll{10};

}  // namespace

bool RunWithProgress(QWidget* parent,
                     const std::function<void(const std::atomic<bool>& cancel)>& work) {
  std::atomic<bool> cancel{false};
  std::atomic<bool> done{false};
  std::exception_ptr fault;
  std::unique_ptr<QThread> thread(QThread::create([&work, &cancel, &done, &fault] {
    try {
      work(cancel);
    } catch (...) {
      fault = std::current_exception();
    }
    done = true;
  }));
  thread->start();

  // Until the progress dialog shows, the player's input is held back: the window keeps drawing,
  // but no click starts another handler while this one waits.
  QElapsedTimer elapsed;
  elapsed.start();
  {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (done || elapsed.elapsed() >= kWaitBeforeProgress.count()) loop.quit();
    });
    poll.start(kPoll);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }

  bool cancelled = false;
  if (!done) {
    QProgressDialog progress(Utf8(kSearching), QStringLiteral("キャンセル"), 0, 0, parent);
    progress.setObjectName(QStringLiteral("WaitDialog"));
    progress.setWindowTitle(QStringLiteral("ヒント"));
    progress.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    if (auto* button = progress.findChild<QPushButton*>())
      button->setObjectName(QStringLiteral("Command1"));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &progress, [&] {
      if (done) progress.accept();
    });
    poll.start(kPoll);
    progress.exec();
    poll.stop();
    // キャンセル or Escape closed the dialog while the work went on.
    if (!done) {
      cancelled = true;
      cancel = true;
    }
  }
  // A cancelled search stops within a fifth of a second of the flag.
  thread->wait();
  if (fault) std::rethrow_exception(fault);
  return !cancelled;
}

}  // namespace rirezur2
