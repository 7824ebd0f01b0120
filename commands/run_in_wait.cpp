#include "commands/run_in_wait.h"

namespace rirezur2 {

WorkEnd RunInWait(Host& host, WaitFor what,
                  const std::function<void(const std::atomic<bool>& cancel)>& work,
                  const std::function<std::string()>& status) {
  try {
    const bool finished = status ? host.WaitWithStatus(what, work, status) : host.Wait(what, work);
    return finished ? WorkEnd::Finished : WorkEnd::Cancelled;
  } catch (const ProgramEnded&) {
    throw;
  } catch (...) {
    // WorkFailed from the host, as its contract has it, or anything the waiting met on its way
    // (the memory for the wait's dialog, say): the work did not give its answer either way.
    return WorkEnd::Failed;
  }
}

}  // namespace rirezur2
