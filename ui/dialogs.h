#pragma once

// The four small dialogs, built afresh at every opening and shown modally: Form2 (stage number),
// Form3 (mode), Form4 (rules) and Form5 (picture set). Each places itself relative to Form1 when
// it loads; OK runs the dialog's steps and closes it, the window's close button runs none of them.

#include <QDialog>

#include "commands/dialog_logic.h"
#include "core/host.h"
#include "core/play_state.h"
#include "model/kept_data.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace rirezur2 {

// What every dialog of the game sets when it loads: its objectName (the dialog's name), caption,
// title bar with a close button only, fixed inner size in twips, modality, and its place relative
// to Form1 (PlaceDialog).
void SetUpDialog(QDialog* dialog, const char* name, const char* caption, int width, int height,
                 const WindowPlace& form1);
// The dialog's OK button, Command1: its default button, so that Enter presses it.
QPushButton* MakeOkButton(QDialog* dialog, QRect place, double points);
// The dialog's キャンセル button, Command2: it leaves the dialog as Escape does.
QPushButton* MakeCancelButton(QDialog* dialog, QRect place, double points);
// A dialog's frame of options, Frame1, with its caption.
QGroupBox* MakeFrame(QWidget* parent, const char* caption, QRect place, double points);
// An option button in a frame; the options of one frame exclude each other.
QRadioButton* MakeOption(QWidget* frame, const char* name, const char* caption, QRect place,
                         double points, bool italic);

class Form2 : public QDialog {
 public:
  Form2(const KeptData& data, PlayState& play, Host& host, const WindowPlace& form1,
        QWidget* parent);

 private:
  Form2Logic logic_;
  QLineEdit* text1_ = nullptr;
};

class Form3 : public QDialog {
 public:
  Form3(PlayState& play, const WindowPlace& form1, QWidget* parent);
};

class Form4 : public QDialog {
 public:
  Form4(const WindowPlace& form1, QWidget* parent);
};

class Form5 : public QDialog {
 public:
  Form5(PlayState& play, const WindowPlace& form1, QWidget* parent);
};

// Builds the dialog (Form2..Form6; ui/new_stage_dialog.h has Form7), shows it modally and returns
// when it has closed: true when it was closed with its OK.
// The dialogs read the stage counts of the kept data and set the values of the play state that
// they share with the main window.
bool RunDialog(Dialog dialog, const KeptData& data, PlayState& play, Host& host,
               const WindowPlace& form1, QWidget* parent);

}  // namespace rirezur2
