#pragma once

// What the process must have before the window can be trusted to answer, settled at start-up:
// a file size limit that fails a write instead of killing the game, and the threads that Qt
// itself needs. Qt waits on its own threads without a time limit: its thread pool when it fills a
// large shape or converts a picture, its D-Bus connection when the accessibility bridge connects.
// A thread of those that cannot start (a limit on the player's processes, or on memory) would
// freeze the window for good, so the game ends at once instead, with one line on stderr.

#include <cstdint>
#include <optional>

namespace rirezur2 {

// The status when Qt cannot have the threads or the memory it needs.
inline constexpr int kCannotStartStatus = 1;

// The address space the game needs beyond what it has when it starts (the libraries), where a
// limit bounds it: the window and its dialogs take some 90 MiB of it, and a larger screen more.
inline constexpr std::uint64_t kLeastAddressSpace = std::uint64_t{160} << 20;

// The threads of Qt's thread pool, which then keeps them for the whole run: two at most (what it
// takes to fill the window's large shapes), one where the program may use one core only.
int QtPoolThreads();

// The threads that Qt starts beside the main one and waits for: the pool's, its event reader
// (X11) and its D-Bus connection.
int QtThreads();

// Before the application object, and before any other thread: a write past the file size limit
// (RLIMIT_FSIZE) fails with EFBIG, so that a save over it is reported like a full disk, instead
// of ending the game by SIGXFSZ; under a limit on the address space, threads share one heap, and
// the limit must leave kLeastAddressSpace; and QtThreads() threads are started at once and ended
// again, as proof that Qt will get its own. The status to end with when the memory is too tight or
// the threads cannot all start (one line on stderr says so), or nothing. Makes no Qt object.
std::optional<int> PrepareProcess();

// Whether PrepareProcess() could start one thread more than Qt needs, which the start-up may then
// take for a while of its own (Qt's font database, filled beside the rest): a thread that took
// one of Qt's places would leave Qt waiting for its own for ever.
bool SpareThreadAtStart();

// Right after the application object, before anything is drawn: Qt's thread pool starts its
// QtPoolThreads() threads and keeps them until the program ends, so that no drawing ever waits for
// a thread that a limit no longer lets start (the game's own work away from the window starts and
// ends threads of its own meanwhile). The start-up goes on while they start.
void KeepQtThreads();
// Before the first event is handled (and so before anything is drawn): whether the pool's threads
// did all start, within a few seconds. False, after one line on stderr, where they did not: the
// program must then end at once (std::_Exit), since the pool would wait for them for ever on the
// way out.
bool QtThreadsKept();

}  // namespace rirezur2
