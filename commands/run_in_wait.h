#pragma once

// Work run away from the window's thread through the host's wait, and the one way in which its
// failure reaches a command: as an answer, for the command to give the player its own message.

#include <atomic>
#include <functional>
#include <string>

#include "core/host.h"

namespace rirezur2 {

// How work run in the host's wait ended.
enum class WorkEnd {
  Finished,   // it ran to its end
  Cancelled,  // the player cancelled it with キャンセル
  Failed,     // it threw, it could not be started, or the waiting itself failed
};

// Runs `work` through host.Wait(what, work) and says how it ended. Whatever the work or the waiting
// throws comes back as Failed, with nothing changed by the caller, so that the caller shows its own
// message and play goes on. Only ProgramEnded goes through: the player closed the window meanwhile.
// With a `status`, the wait is host.WaitWithStatus, whose dialog shows it.
WorkEnd RunInWait(Host& host, WaitFor what,
                  const std::function<void(const std::atomic<bool>& cancel)>& work,
                  const std::function<std::string()>& status = {});

// The same for the steps of host.WaitForEach: the work of each step, then what follows it on the
// window's thread. Failed when the work or the waiting failed; what `after` throws goes through as
// it is (a failed save ends the program there).
WorkEnd RunEachInWait(Host& host, WaitFor what, int count,
                      const std::function<void(int, const std::atomic<bool>& cancel)>& work,
                      const std::function<void(int)>& after);

}  // namespace rirezur2
