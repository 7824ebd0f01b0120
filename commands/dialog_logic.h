#pragma once

// What the four small dialogs decide, apart from their widgets: where they open, how Form2 reads
// the stage number, and what the options of Form3 and Form5 set.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/host.h"
#include "core/play_state.h"
#include "model/kept_data.h"

namespace rirezur2 {

// A window's place and size in twips; Qt's whole pixels times 15 are whole twips, but the rule
// rounds anyway, so fractions are accepted.
struct WindowPlace {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

struct DialogOrigin {
  std::int64_t left = 0;
  std::int64_t top = 0;
};

// A real number to the nearest whole number, a half going to the even neighbour.
double RoundHalfEven(double value);

// Every dialog opens at Form1's left + round(width) \ 3 and top + round(height) \ 10.
DialogOrigin PlaceDialog(const WindowPlace& form1);

// The number at the start of a text: leading blanks, an optional sign, digits with at most one
// decimal point and an optional exponent (e or E, an optional sign, digits). Reading stops at the
// first character that cannot continue the number; no number gives 0. Full-width digits, signs,
// point and blanks, as a Japanese input method types them, count as their ASCII forms.
double ReadLeadingNumber(std::string_view text);

// Form2: the stage-choice dialog, on the set of the current mode.
class Form2Logic {
 public:
  Form2Logic(const KeptData& data, PlayState& play);

  // 入力(1～ 120)
  std::string Label1Caption() const;
  // The OK button: accepts 1..HighestStage and sets CurrentStage, or beeps.
  void OkClick(std::string_view text, Host& host);

 private:
  PlayState& play_;
  std::int32_t highestStage_ = 0;  // HighestStage: the stage count when the dialog loaded
};

// Form3 and Form5: which option is selected when the dialog loads, and what OK sets.
// Option 1 is 通常 / カメ, option 2 is 変形 / 白黒.
inline int Form3SelectedOption(const PlayState& play) {
  return play.PlayMode == kNormalMode ? 1 : 2;
}
void Form3OkClick(PlayState& play, bool option1, bool option2);
inline int Form5SelectedOption(const PlayState& play) {
  return play.PieceSet == kTurtles ? 1 : 2;
}
void Form5OkClick(PlayState& play, bool option1, bool option2);

// Form4's texts, line by line, each line ended by CR LF.
extern const char* const kRulesPurposeText;
extern const char* const kRulesText;

}  // namespace rirezur2
