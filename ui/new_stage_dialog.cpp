#include "ui/new_stage_dialog.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "commands/new_stage.h"
#include "core/stage_texts.h"
#include "ui/dialogs.h"
#include "ui/qt_look.h"

namespace rirezur2 {

namespace {

// The place of Option1 in the frame, in twips, and the step down to the next one.
constexpr int kOptionLeft = 240;
constexpr int kOptionTop = 360;
constexpr int kOptionStep = 540;

}  // namespace

Form7::Form7(int checkedLevel, const WindowPlace& form1, QWidget* parent) : QDialog(parent) {
  SetUpDialog(this, "Form7", kNewStageTitle, 5295, 3585, form1);
  QGroupBox* frame = MakeFrame(this, kNewStageFrameCaption, PxRect(240, 120, 2775, 3240), 12);
  for (int level = 1; level <= 5; ++level) {
    const std::string name = "Option" + std::to_string(level);
    QRadioButton* option = MakeOption(
        frame, name.c_str(), LevelStars(level).c_str(),
        PxRect(kOptionLeft, kOptionTop + (level - 1) * kOptionStep, 2295, 495), 18, false);
    option->setAccessibleName(QStringLiteral("難易度 ") + QString::number(level));
    options_[static_cast<std::size_t>(level - 1)] = option;
  }
  QPushButton* ok = MakeOkButton(this, PxRect(3240, 2265, 1815, 495), 15.75);
  MakeCancelButton(this, PxRect(3240, 2865, 1815, 495), 15.75);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  const int level = NewStageLevelAfter(kFirstNewStageLevel, checkedLevel);
  QRadioButton* checked = options_[static_cast<std::size_t>(level - 1)];
  checked->setChecked(true);
  checked->setFocus();
}

int Form7::CheckedLevel() const {
  for (int level = 1; level <= 5; ++level) {
    if (options_[static_cast<std::size_t>(level - 1)]->isChecked()) return level;
  }
  return kFirstNewStageLevel;  // one option is always checked
}

std::optional<int> RunForm7(int checkedLevel, const WindowPlace& form1, QWidget* parent) {
  Form7 form(checkedLevel, form1, parent);
  if (form.exec() != QDialog::Accepted) return std::nullopt;
  return form.CheckedLevel();
}

}  // namespace rirezur2
