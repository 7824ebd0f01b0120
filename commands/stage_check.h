#pragma once

// 調べる: the stage editor's check of the stage it composes. The exact solver plays the composed
// board from its start, in the mode in force, with the hint's search and wait
// (commands/position_search.h), and a message box tells the best result and its first move, or why
// there is none. The check writes nothing and leaves the editor open with the board as composed.

#include <string>

#include "commands/position_search.h"
#include "core/game.h"
#include "solver/solver.h"

namespace rirezur2 {

// The composed stage at its start, as the search takes it, its squares named as they will
// be once the stage is registered.
SearchQuestion AskCheck(const Game& game);

// The message box's text for a result (its title is the program's); empty for a cancelled search.
std::string CheckText(const SearchQuestion& question, const solver::Result& result);

}  // namespace rirezur2
