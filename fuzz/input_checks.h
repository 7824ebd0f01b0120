#pragma once

// What must hold for any bytes given to the game's readers, checked input by input. The libFuzzer
// targets call these on the inputs they make up; the replay test calls them, built with the
// normal compiler, on the committed corpus and on every input that once broke a check.
//
// Inputs:
//   stage_set_file  the bytes of a MENDATA file, read as the normal and as the variant set
//   best_file       the bytes of a BEST file, read as either set
//   mydata_file     one byte, the stage count in force (modulo the set's limit + 1), then the
//                   bytes of a MYDATA file, read as either set
//   stage_number    one byte, the number of stages of the current set (the same way), then the
//                   text typed into the stage-choice dialog, read in both modes
//   stage_code      the text pasted for コードから面を追加, read as a stage code
//   resume_file     the bytes of the file of the position kept for 前回の続きから始める, read and
//                   then resumed by a game on stage sets of its own

#include <optional>
#include <string>
#include <string_view>

namespace rirezur2::fuzz {

// What went wrong for one input, or nothing when every check held.
using Problem = std::optional<std::string>;

// A reader either fills the kept data or returns a fault that says what is wrong (valid UTF-8, for
// the message box). It never throws (the kept data's arrays throw on an index outside them) and
// never touches a slot outside the set it reads. What it filled is within the ranges the game
// relies on, and the file the game would write from it reads back to the same file.
Problem CheckStageSetFileInput(std::string_view input);
Problem CheckBestFileInput(std::string_view input);
Problem CheckMyDataFileInput(std::string_view input);

// The stage-choice dialog's OK either beeps and leaves the stage alone, or picks a stage of the
// current set: the typed number rounded half to even. Text after the number never changes it.
Problem CheckStageNumberInput(std::string_view input);

// The stage code reader either refuses the pasted text or reads a stage within the ranges a stage
// has, which writes back to the same code (the text, blanks around it taken off, in capitals);
// every change of one character of that code is refused. And the input's first 38 bytes taken
// as a stage (mode, level, 36 cells) write a code that reads back to that stage.
Problem CheckStageCodeInput(std::string_view input);
// The reader of the kept position either gives a position within its layout's ranges, which
// writes and reads back to the same, or says what is wrong and gives nothing. A game that is
// given the position either shows it, and would keep the same position again, or leaves its
// start as it was; either way in silence, and without a save.
Problem CheckResumeFileInput(std::string_view input);

struct InputCheck {
  const char* name;  // the folder of its corpus, and the name of its fuzz target
  Problem (*check)(std::string_view input);
};

inline constexpr InputCheck kInputChecks[] = {
    {"stage_set_file", &CheckStageSetFileInput}, {"best_file", &CheckBestFileInput},
    {"mydata_file", &CheckMyDataFileInput},      {"stage_number", &CheckStageNumberInput},
    {"stage_code", &CheckStageCodeInput},        {"resume_file", &CheckResumeFileInput},
};

// Runs a check and turns anything it throws into a problem.
Problem RunCheck(const InputCheck& check, std::string_view input);

}  // namespace rirezur2::fuzz
