#pragma once

// The host's waiting in Qt: a piece of work on a thread of its own while the window keeps
// drawing, with a modal progress dialog and キャンセル once it has taken half a second. The hint
// is the one thing that waits so; the dialog speaks of its search.

#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>

namespace rirezur2 {

// How long the work runs before the progress dialog shows.
inline constexpr std::chrono::milliseconds kWaitBeforeProgress{500};

// Runs `work` on another thread and returns when it has ended; the window's own events (drawing,
// timers) go on meanwhile, the player's input waits. After kWaitBeforeProgress a modal dialog over
// `parent`, objectName "WaitDialog", offers キャンセル: it sets the flag that `work` watches,
// and once the work has stopped the call returns false. An exception thrown by the work is thrown
// again here.
bool RunWithProgress(QWidget* parent,
                     const std::function<void(const std::atomic<bool>& cancel)>& work);

}  // namespace rirezur2
