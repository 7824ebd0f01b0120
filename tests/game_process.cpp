/*
 * Runs a program in a child process and collects what it prints. Start() forks, joins the child's
 * stdout and stderr to one pipe, applies the launch settings and calls execve; Finish() drains
 * that pipe until it closes or the deadline passes, then reaps the child. The pid and the pipe's
 * read end travel between them in Started, and a pid of -1 makes Finish() return the default Run.
 */
#include "tests/game_process.h"

#include <dirent.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>

#include "solver/system.h"

namespace rirezur2::testing {

Started Start(const Launch& launch) {
  Started started;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return started;
  // Everything the child needs is made before the fork: it only calls what is safe there.
  std::vector<char*> argv{const_cast<char*>(launch.program.c_str())};
  for (const std::string& argument : launch.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> env;
  for (const std::string& entry : launch.environment)
    env.push_back(const_cast<char*>(entry.c_str()));
  env.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    dup2(pipeEnds[1], STDERR_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    // The test runner may ignore or block signals: the program starts as from a shell.
    for (int signal = 1; signal < NSIG; ++signal) std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (launch.core) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(*launch.core, &one);
      if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(kCannotStart);
    }
    // The groups go first: once setuid has given up root, setgroups and setgid would be refused.
    if (geteuid() == 0 && launch.user &&
        (setgroups(0, nullptr) != 0 || setgid(*launch.user) != 0 || setuid(*launch.user) != 0))
      _exit(kCannotStart);
    for (const auto& [resource, value] : launch.limits) {
      const rlimit limit{value, value};
      if (setrlimit(resource, &limit) != 0) _exit(kCannotStart);
    }
    execve(launch.program.c_str(), argv.data(), env.data());
    // Reached only when execve fails; _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(kCannotStart);
  }
  // While the parent held this write end, read() in Finish() could never report the end of the
  // output.
  close(pipeEnds[1]);
  if (child < 0) {
    close(pipeEnds[0]);
    return started;
  }
  started.pid = child;
  started.output = pipeEnds[0];
  return started;
}

Run Finish(Started started, std::chrono::milliseconds timeLimit) {
  Run run;
  if (started.pid < 0) return run;
  pollfd watch{started.output, POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + timeLimit;
  bool killed = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(started.pid, SIGKILL);
      killed = true;
      break;
    }
    // A timeout or an interrupted poll goes round again, where the time left is worked out anew.
    if (poll(&watch, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(started.output, buffer, sizeof buffer);
    if (n <= 0) break;
    run.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(started.output);
  int status = 0;
  waitpid(started.pid, &status, 0);
  // An exit with 3 gives 3, a death by signal 9 gives 137; after the kill above, status stays -1.
  if (!killed) run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

Run RunProgram(const Launch& launch) {
  return Finish(Start(launch), launch.timeLimit);
}

std::string FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return std::string(name) + "=" + (value != nullptr ? value : "");
}

long TasksOfUser(uid_t user) {
  // UserTasksLeft gives what remains of a limit and stops at 0, so a huge limit less the remainder
  // is the count: with 6 tasks, kAll - (kAll - 6) = 6.
  constexpr std::uint64_t kAll = std::uint64_t{1} << 40;
  return static_cast<long>(
      kAll - solver::detail::UserTasksLeft(kAll, static_cast<unsigned>(user), "/proc"));
}

}  // namespace rirezur2::testing
