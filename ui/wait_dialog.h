#pragma once

// The host's waiting in Qt: a piece of work on a thread of its own while the window keeps
// drawing, with a progress dialog and キャンセル once it has taken half a second: the hint, the
// editor's check, the making of a new stage and the proof of a pasted stage wait so, and the
// stages of an imported file one after the other; the dialog names which.

#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/host.h"

namespace rirezur2 {

// How long the work runs before the progress dialog shows.
inline constexpr std::chrono::milliseconds kWaitBeforeProgress{500};
// How often the progress dialog's status line is brought up to date.
inline constexpr std::chrono::milliseconds kStatusInterval{200};

// How a wait ended.
enum class WaitEnd {
  Finished,   // the work ran to its end
  Cancelled,  // the player chose キャンセル (or Escape), and the work has stopped
  Closed,     // the player closed `parent`'s window, and the work has stopped
};

// Runs `work` on another thread and returns when it has ended. The window's own events (drawing,
// timers) go on meanwhile; the player's input to anything but the progress dialog is dropped, not
// held back for later, so that a key pressed during the wait cannot answer the box that follows
// it. A close of `parent`'s window is held back: it sets the flag that `work` watches, and the
// call returns Closed once the work has stopped. After kWaitBeforeProgress a dialog over
// `parent`, objectName "WaitDialog", offers キャンセル: it sets the flag, and once the work has
// stopped the call returns Cancelled. Its caption and text name `what`; where `status` is given,
// a second line shows what it returns, asked when the dialog shows and every kStatusInterval
// after, on this thread.
// Throws WorkFailed (core/host.h) when the work threw, whatever it threw, or when no thread could
// be started for it (then at once). Whichever way the call ends, by a throw from here included,
// the thread has been told to stop and has ended.
WaitEnd RunWithProgress(QWidget* parent,
                        const std::function<void(const std::atomic<bool>& cancel)>& work,
                        WaitFor what = WaitFor::Hint,
                        const std::function<std::string()>& status = {});

// A wait of several steps, one piece of work after the other, with one progress dialog for them
// all: it shows kWaitBeforeProgress after the wait began, counts the steps done and stays up
// between the steps, until the wait ends. Each step runs as RunWithProgress runs its work; once the
// player has cancelled, every later step is cancelled at once without running. Between the steps
// the window's thread does what it must (the player's input then goes where Qt sends it: a message
// box shown meanwhile is modal).
class StepsWait {
 public:
  // `steps` 0 for a single piece of work, whose dialog counts nothing; `status` as for
  // RunWithProgress.
  StepsWait(QWidget* parent, WaitFor what, int steps, std::function<std::string()> status = {});
  ~StepsWait();
  StepsWait(const StepsWait&) = delete;
  StepsWait& operator=(const StepsWait&) = delete;

  WaitEnd Run(const std::function<void(const std::atomic<bool>& cancel)>& work);
  // The steps done so far, which the dialog shows.
  void SetDone(int done);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace rirezur2
