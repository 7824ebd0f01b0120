#include "commands/run_in_wait.h"

#include <exception>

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

WorkEnd RunEachInWait(Host& host, WaitFor what, int count,
                      const std::function<void(int, const std::atomic<bool>& cancel)>& work,
                      const std::function<void(int)>& after) {
  std::exception_ptr afterFault;
  try {
    const bool finished = host.WaitForEach(what, count, work, [&](int i) {
      try {
        after(i);
      } catch (...) {
        afterFault = std::current_exception();
        throw;
      }
    });
    return finished ? WorkEnd::Finished : WorkEnd::Cancelled;
  } catch (const ProgramEnded&) {
    throw;
  } catch (...) {
    if (afterFault) std::rethrow_exception(afterFault);
    return WorkEnd::Failed;
  }
}

}  // namespace rirezur2
