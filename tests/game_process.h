#pragma once

// The real program started as the player would start it, for the tests that run it: in an
// environment of its own, as a user who is not root, held to one core or under limits of the
// process, and killed when it does not end within its time.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rirezur2::testing {

// The status of a child that could not become the player or could not be started.
inline constexpr int kCannotStart = 90;

struct Launch {
  std::string program;
  std::vector<std::string> arguments;    // after the program's name
  std::vector<std::string> environment;  // the whole of it, "NAME=value" each
  // Run as this user (and its group of the same number) when the test runs as root; a test run by
  // another user runs the program as that user.
  std::optional<uid_t> user;
  std::optional<int> core;                     // the one core it may run on
  std::vector<std::pair<int, rlim_t>> limits;  // setrlimit(resource, soft and hard limit)
  std::chrono::milliseconds timeLimit{std::chrono::seconds(30)};
};

struct Run {
  int status = -1;     // the exit status, 128 + the signal, or -1 when it had to be killed
  std::string output;  // stdout and stderr, as they came
};

// A program started by Start(), with its output still to be read.
struct Started {
  pid_t pid = -1;
  int output = -1;
};

// Starts the program; SIGXFSZ and every other signal at its default in it, whatever this process
// does with them.
Started Start(const Launch& launch);
// Gathers the output until the program ends, and kills it once `timeLimit` has passed.
Run Finish(Started started, std::chrono::milliseconds timeLimit);
// Start, then Finish.
Run RunProgram(const Launch& launch);

// The variable as "NAME=value" from this process's environment ("NAME=" when it is unset).
std::string FromEnvironment(const char* name);

// The tasks (threads) of all processes of a user, as the limit on a user's processes counts them.
long TasksOfUser(uid_t user);

}  // namespace rirezur2::testing
