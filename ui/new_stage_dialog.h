#pragma once

// The new-stage dialog Form7: the star level of the stage to make, one option a level and one
// for ★★★★★（達人）, laid out as the mode dialog Form3 is. It opens with the level it is given
// checked (the one chosen last in this run) and the focus on it; OK or Enter answers the checked
// level, キャンセル, Escape or the close button leave it without an answer.

#include <QDialog>

#include <array>
#include <optional>

#include "commands/dialog_logic.h"
#include "commands/new_stage.h"

class QRadioButton;

namespace rirezur2 {

class Form7 : public QDialog {
 public:
  // `checkedLevel`, 1..kNewStageOptions, is checked when it opens (kFirstNewStageLevel for any
  // other value).
  Form7(int checkedLevel, const WindowPlace& form1, QWidget* parent);

  // The level checked now, 1..kNewStageOptions.
  int CheckedLevel() const;

 private:
  std::array<QRadioButton*, kNewStageOptions> options_{};
};

// Builds Form7, shows it modally and returns when it has closed: the level checked at its OK,
// nothing when it was left otherwise.
std::optional<int> RunForm7(int checkedLevel, const WindowPlace& form1, QWidget* parent);

}  // namespace rirezur2
