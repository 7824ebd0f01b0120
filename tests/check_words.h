#pragma once

// What the editor's check (調べる) should say of a stage, made from the solver's own result and its
// own notation of moves: what the check's tests and the soak hold the check's message against.

#include <string>

#include "core/host.h"
#include "model/notation.h"
#include "solver/solver.h"

namespace rirezur2::testing {

inline std::string CheckWordsOf(const solver::Stage& stage, const solver::Result& r) {
  switch (r.outcome) {
    case solver::Outcome::Solved:
      return TwoLines(
          "この面は " + std::to_string(r.moves) + " 手 " + std::to_string(r.jumps) +
              " ジャンプで解けます",
          "最初の一手：" + MoveTexts(NameSquaresOfMask(stage.squares), r.solution).front());
    case solver::Outcome::Unsolvable:
      return "この面は解けません";
    case solver::Outcome::AlreadySolved:
      return "裏返った駒がありません";
    case solver::Outcome::BeyondJumpLimit:
      return "99 ジャンプ以内では解けません";
    case solver::Outcome::BudgetExhausted:
      return "この面は調べきれませんでした";
    case solver::Outcome::Cancelled:
      break;
  }
  return {};
}

}  // namespace rirezur2::testing
