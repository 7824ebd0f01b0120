#pragma once

// Stages that travel between players: the stage code of the stage shown copied to the clipboard
// (メニューコピー), a pasted code's stage proven and appended (メニュー貼り付け), the
// stages of a stage set file proven and appended (メニュー読み込み), and the current set written to
// a stage set file (メニュー書き出し). A stage is appended as 新しい面を作る appends one
// (Game::AppendStage): with its proven optimum as the best record and no record of the player.
// Plain C++: the clipboard, the file dialogs, the question and the waits go through the host, the
// files through the persistence.

#include <cstdint>
#include <optional>
#include <string>

#include "commands/position_search.h"
#include "model/kept_data.h"
#include "model/stage_code.h"
#include "solver/solver.h"

namespace rirezur2 {

inline constexpr const char* kImportTitle = "面を読み込む";
inline constexpr const char* kExportTitle = "面を書き出す";

// The stage at its start, as the search takes it.
SearchQuestion QuestionOfStage(const CodedStage& stage);

// The slot of the first stage of the set of the stage's mode that is the same stage under the
// board's symmetries (the new stage's test, solver::CanonicalKey); nothing when there is none.
std::optional<std::int32_t> SameStageSlot(const KeptData& data, const CodedStage& stage);

// The message boxes' texts (their title is the program's).
std::string CodeFaultText(StageCodeFault fault);
std::string SameStageText(std::int32_t shownNumber);  // 第 N 問と同じ面です
// Why a proven stage is not added: none for a solved one.
std::optional<std::string> NotAddedText(const solver::Result& result);

// How an import went: the stages of the file, and what became of each.
struct ImportTally {
  int stages = 0;          // in the file
  int added = 0;           // appended, in their order
  int same = 0;            // the same as a stage of the set, or of the file before it
  int unsolvable = 0;      // no play solves it
  int nothingBellyUp = 0;  // no piece lies belly-up
  int beyondJumps = 0;     // solvable, but only in more than 99 jumps
  int undecided = 0;       // not decided within the search's memory, or the search failed
  int overLimit = 0;       // the set was full when its turn came
  int notReached = 0;      // the import was cancelled or stopped first
};
// The summary: how many were added, then how many were skipped for each reason there was.
// `stopped` says the import could not go on (no thread could start), so not every stage was seen.
std::string ImportSummaryText(const ImportTally& tally, bool cancelled, bool stopped);
// The question which mode the file's stages are for, and its choices: the current mode first.
std::string ImportModeQuestion(const std::string& path, int stages);
// A file that the reader refused: the file, then the fault.
std::string ImportRefusedText(const std::string& path, const std::string& reason);

// After an export: the stages written and the file; or the file that could not be written and why.
std::string ExportDoneText(int stages, const std::string& path);
std::string ExportFailedText(const std::string& path, const std::string& reason);
// The name the save dialog offers: the set file's own name.
std::string ExportFileName(std::int32_t mode);

}  // namespace rirezur2
