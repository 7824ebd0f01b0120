#pragma once

// The position in play kept for 前回の続きから始める (model/resume_position.h), in the player's
// state folder, $XDG_STATE_HOME/rirezur2/ (~/.local/state/rirezur2/ by default): state that the
// freedesktop.org base directory rules keep apart from data, and never among the six data files.
// All lines end with CR LF, the last one included:
//
//   line 1          1, the version of the layout
//   line 2          mode,slot
//   lines 3..8      the stage's cell codes (0..3) as it was played, rows y = 1..6, each the six
//                   codes of columns x = 1..6
//   then            the number of jumps made, then one line a jump: from,to (cell indexes 0..35)
//   then            the number of jumps to redo, then one line a jump, the next to redo first
//
// The reader follows the sequence of values, as the data files' readers do. A file it refuses is
// no fault of the player's: the game then starts as it always does, without a message, so the
// reasons are in English, for the tests and the fuzz target alone.

#include <optional>
#include <string>
#include <string_view>

#include "model/resume_position.h"

namespace rirezur2 {

inline constexpr const char* kResumeFileName = "resume.txt";

// Reads a position; what is wrong with the bytes, or nothing. The position is within the ranges
// of the layout (a mode, a slot of it, cell codes 0..3, cells 0..35, at most kMaxLineJumps jumps
// in all), and nothing follows it; whether it fits the stage sets is the game's to tell.
std::optional<std::string> ReadResumeFile(std::string_view bytes, ResumePosition& position);
// The exact bytes of a position's file.
std::string FormatResumeFile(const ResumePosition& position);

// The player's state folder of the game: $XDG_STATE_HOME/rirezur2 where XDG_STATE_HOME is an
// absolute path, else $HOME/.local/state/rirezur2; empty when `home` is empty or relative too.
std::string UserStateFolder(std::string_view xdgStateHome, std::string_view home);
// The same from the environment; HOME unset or relative is taken from the user's account.
std::string UserStateFolder();

// The position kept in `folder`; nothing when the file is missing, unreadable or malformed.
std::optional<ResumePosition> LoadResumePosition(const std::string& folder);
// Writes the position into `folder`, made as needed, replacing its file atomically. False when
// it could not be written; the old file then stays whole.
bool SaveResumePosition(const std::string& folder, const ResumePosition& position);
// Removes the file of `folder`, if there is one.
void RemoveResumePosition(const std::string& folder);

}  // namespace rirezur2
