#pragma once

// The stage list Form6: every stage of the current mode in a read-only table (面, 難易度, クリア,
// BEST, YOU), the current stage selected. OK, a double click on a row or Enter chooses the
// selected stage; キャンセル, Escape or the close button leave it without a change.

#include <QDialog>

#include "commands/dialog_logic.h"
#include "commands/stage_list.h"
#include "core/play_state.h"
#include "model/kept_data.h"

class QTableWidget;

namespace rirezur2 {

class Form6 : public QDialog {
 public:
  // The rows come from the kept data; OK sets CurrentStage of `play`.
  Form6(const KeptData& data, PlayState& play, const WindowPlace& form1, QWidget* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The steps of building the dialog, in the order its widgets are made.
  void MakeLabel1();        // 通常モード　クリア 37 / 120
  void MakeTable1();        // the table's columns and their headers
  void FillTable1();        // one row a stage
  void MakeButtons();       // OK and キャンセル; a double click on a row chooses it as OK does
  void SelectCurrentRow();  // the stage shown now, in the middle of the view

  // OK: sets CurrentStage to the selected row's slot and closes; with no row selected it closes
  // as キャンセル does.
  void Choose();
  // Moves the reader's focus from the table to its current cell, while the table has the focus.
  void FocusCurrentCell();

  PlayState& play_;
  Form6Logic logic_;
  QTableWidget* table1_ = nullptr;
};

}  // namespace rirezur2
