#include "ui/wait_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <exception>
#include <memory>
#include <utility>

#include "core/host.h"
#include "ui/qt_look.h"

namespace rirezur2 {

namespace {

// The progress dialog's caption and text for each kind of wait.
struct WaitWords {
  const char* caption;
  const char* text;
};
WaitWords WordsOf(WaitFor what) {
  switch (what) {
    case WaitFor::Check:
      return {"調べる", "この面の最善の解き方を調べています…"};
    case WaitFor::NewStage:
      return {"新しい面", "新しい面を作っています…"};
    case WaitFor::BestSolution:
      return {"最善の解答を再生", "この面の最善の解き方を調べています…"};
    case WaitFor::Paste:
      return {"コードから面を追加", "この面の最善の解き方を調べています…"};
    case WaitFor::Import:
      return {"面を読み込む", "読み込んだ面を調べています…"};
    case WaitFor::Hint:
      break;
  }
  return {"ヒント", "最善の手を調べています…"};
}

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
      return true;
    default:
      return false;
  }
}

// For the length of a wait, on the whole application: drops the player's input to everything but
// the progress dialog, and turns a close of the window into a request to stop. Events reach the
// window system's window of a widget first, then the widget; both are looked at.
class InputDuringWait : public QObject {
 public:
  InputDuringWait(QWidget* window, std::function<void()> onClose)
      : window_(window), onClose_(std::move(onClose)) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~InputDuringWait() override { QCoreApplication::instance()->removeEventFilter(this); }
  InputDuringWait(const InputDuringWait&) = delete;
  InputDuringWait& operator=(const InputDuringWait&) = delete;

  void SetDialog(QWidget* dialog) { dialog_ = dialog; }

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() == QEvent::Close && window_ != nullptr && Is(target, window_)) {
      event->ignore();
      onClose_();
      return true;
    }
    return IsInput(event->type()) && !InDialog(target);
  }

 private:
  static bool Is(QObject* target, QWidget* widget) {
    return target == widget ||
           (widget->windowHandle() != nullptr && target == widget->windowHandle());
  }
  bool InDialog(QObject* target) const {
    if (dialog_ == nullptr) return false;
    if (auto* widget = qobject_cast<QWidget*>(target))
      return widget == dialog_ || dialog_->isAncestorOf(widget);
    return target == dialog_->windowHandle();
  }

  QWidget* window_;
  std::function<void()> onClose_;
  QWidget* dialog_ = nullptr;
};

// The dialog's text: what the wait is for, under it the status where there is one, and for a
// wait of steps the steps done.
QString TextOf(WaitFor what, const std::function<std::string()>& status, int steps, int done) {
  QString text = Utf8(WordsOf(what).text);
  if (status) text += QStringLiteral("\n") + QString::fromStdString(status());
  if (steps > 0) text += QStringLiteral("\n%1 / %2").arg(done).arg(steps);
  return text;
}

std::unique_ptr<QProgressDialog> MakeProgressDialog(QWidget* parent, WaitFor what,
                                                    const std::function<std::string()>& status,
                                                    int steps, int done) {
  const WaitWords words = WordsOf(what);
  auto progress = std::make_unique<QProgressDialog>(TextOf(what, status, steps, done),
                                                    QStringLiteral("キャンセル"), 0, steps, parent);
  progress->setObjectName(QStringLiteral("WaitDialog"));
  progress->setWindowTitle(Utf8(words.caption));
  progress->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  progress->setMinimumDuration(0);
  progress->setAutoClose(false);
  progress->setAutoReset(false);
  if (steps > 0) progress->setValue(done);
  if (auto* button = progress->findChild<QPushButton*>())
    button->setObjectName(QStringLiteral("Command1"));
  return progress;
}

// Until it is let go: tells a running thread to stop and waits for its end. A QThread must never
// be destroyed while it runs, and the work holds references into the caller's frame.
class JoinOnExit {
 public:
  JoinOnExit(QThread& thread, std::atomic<bool>& cancel) : thread_(thread), cancel_(cancel) {}
  ~JoinOnExit() {
    if (!thread_.isFinished()) cancel_ = true;
    thread_.wait();
  }
  JoinOnExit(const JoinOnExit&) = delete;
  JoinOnExit& operator=(const JoinOnExit&) = delete;

 private:
  QThread& thread_;
  std::atomic<bool>& cancel_;
};

}  // namespace

// What a wait keeps from one step to the next: the dialog, the timers that show it and its status,
// the player's cancel; and, while a step runs, where that step's end and cancel flag are.
struct StepsWait::State {
  State(QWidget* parent_, WaitFor what_, int steps_, std::function<std::string()> status_)
      : parent(parent_), what(what_), steps(steps_), status(std::move(status_)) {}
  QWidget* parent;
  WaitFor what;
  int steps;
  std::function<std::string()> status;
  int done = 0;
  std::unique_ptr<QProgressDialog> progress;
  QTimer showProgress;
  QTimer showStatus;
  bool dialogDue = false;  // the time to show the dialog came between two steps
  bool cancelled = false;
  // The step under way.
  WaitEnd* end = nullptr;
  std::atomic<bool>* cancel = nullptr;
  InputDuringWait* input = nullptr;

  void OnCancel() {
    cancelled = true;
    if (end != nullptr && *end == WaitEnd::Finished) *end = WaitEnd::Cancelled;
    if (cancel != nullptr) *cancel = true;
    if (progress) progress->hide();
  }
  void ShowDialog() {
    dialogDue = false;
    if (progress || cancelled) return;
    progress = MakeProgressDialog(parent, what, status, steps, done);
    if (status) showStatus.start(kStatusInterval);
    // キャンセル, and Escape or a close of the dialog.
    QObject::connect(progress.get(), &QProgressDialog::canceled, [this] { OnCancel(); });
    QObject::connect(progress.get(), &QDialog::rejected, [this] { OnCancel(); });
    input->SetDialog(progress.get());
    progress->show();
    progress->activateWindow();
  }
};

StepsWait::StepsWait(QWidget* parent, WaitFor what, int steps, std::function<std::string()> status)
    : state_(std::make_unique<State>(parent, what, steps, std::move(status))) {
  State& s = *state_;
  QObject::connect(&s.showStatus, &QTimer::timeout, [&s] {
    if (s.progress) s.progress->setLabelText(TextOf(s.what, s.status, s.steps, s.done));
  });
  s.showProgress.setSingleShot(true);
  // Not a coarse timer, which may fire a twentieth early.
  s.showProgress.setTimerType(Qt::PreciseTimer);
  QObject::connect(&s.showProgress, &QTimer::timeout, [&s] {
    if (s.end == nullptr) {
      s.dialogDue = true;
    } else if (*s.end == WaitEnd::Finished) {
      s.ShowDialog();
    }
  });
  s.showProgress.start(kWaitBeforeProgress);
}

StepsWait::~StepsWait() {
  state_->showStatus.stop();
  if (state_->progress) state_->progress->hide();
}

void StepsWait::SetDone(int done) {
  State& s = *state_;
  s.done = done;
  if (!s.progress || s.steps == 0) return;
  s.progress->setValue(done);
  s.progress->setLabelText(TextOf(s.what, s.status, s.steps, done));
}

WaitEnd StepsWait::Run(const std::function<void(const std::atomic<bool>& cancel)>& work) {
  State& s = *state_;
  if (s.cancelled) return WaitEnd::Cancelled;
  std::atomic<bool> cancel{false};
  std::atomic<bool> done{false};
  std::exception_ptr fault;
  std::unique_ptr<QThread> thread;
  try {
    thread.reset(QThread::create([&work, &cancel, &done, &fault] {
      try {
        work(cancel);
      } catch (...) {
        fault = std::current_exception();
      }
      done = true;
    }));
  } catch (const std::exception& e) {
    // No memory even for the thread's object.
    throw WorkFailed(e.what());
  }
  QEventLoop loop;
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);

  WaitEnd end = WaitEnd::Finished;
  InputDuringWait input(s.parent != nullptr ? s.parent->window() : nullptr, [&] {
    if (end == WaitEnd::Finished) end = WaitEnd::Closed;
    cancel = true;
  });
  // The step is the state's until it ends, however it ends.
  struct Current {
    State& s;
    ~Current() {
      s.end = nullptr;
      s.cancel = nullptr;
      if (s.input != nullptr) s.input->SetDialog(nullptr);
      s.input = nullptr;
    }
  } current{s};
  s.end = &end;
  s.cancel = &cancel;
  s.input = &input;
  if (s.progress) input.SetDialog(s.progress.get());

  thread->start();
  // Under a limit of processes or of memory a thread may not start; the work has then not run.
  if (!thread->isRunning() && !thread->isFinished()) throw WorkFailed("スレッドを起動できません");
  {
    const JoinOnExit join(*thread, cancel);
    if (s.dialogDue) s.ShowDialog();
    if (!thread->isFinished()) loop.exec();
    // The loop ends with the application too: the work is then stopped, and nothing comes of it.
    if (!done && end == WaitEnd::Finished) end = WaitEnd::Cancelled;
  }
  input.SetDialog(nullptr);
  // A single piece of work, or the last step: the dialog goes before what follows the wait.
  if (s.progress && (s.steps == 0 || end != WaitEnd::Finished)) {
    s.showStatus.stop();
    s.progress->hide();
  }
  // What the player typed or clicked just before the end is dropped too, not left for the box
  // that follows.
  QCoreApplication::processEvents();
  if (fault) {
    try {
      std::rethrow_exception(fault);
    } catch (const std::exception& e) {
      throw WorkFailed(e.what());
    } catch (...) {
      throw WorkFailed("不明な例外");
    }
  }
  return end;
}

WaitEnd RunWithProgress(QWidget* parent,
                        const std::function<void(const std::atomic<bool>& cancel)>& work,
                        WaitFor what, const std::function<std::string()>& status) {
  StepsWait wait(parent, what, 0, status);
  return wait.Run(work);
}

}  // namespace rirezur2
