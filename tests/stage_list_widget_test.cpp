// The stage list Form6 as a real dialog, offscreen: its caption, place, label, table and buttons,
// the keys, the double click, and what a screen reader is told of it.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

#include "core/play_state.h"
#include "tests/test_support.h"
#include "ui/stage_list_dialog.h"

namespace rirezur2 {
namespace {

// Fifteen units make one pixel: the first test divides the dialog's expected place by 15 to
// compare it with pos().
const WindowPlace kForm1{1000 * 15, 500 * 15, 1040 * 15, 760 * 15};

// 200 normal stages, the current one 150; stage 2 cleared with both records.
class Form6Widget : public ::testing::Test {
 protected:
  // The data and the play are filled before the dialog is built, so it opens on stage 150. A test
  // that needs another mode or stage builds a Form6 of its own after changing `play`.
  Form6Widget() {
    play.PlayMode = kNormalMode;
    data.NormalStageCount = 200;
    data.VariantStageCount = 5;
    for (int s = 1; s <= 300; ++s) {
      // Levels run from 1 to 5: stage 2 gets 1 + 2 = 3 stars, stage 200 gets 1 + 0 = 1.
      data.StageLevel(s) = 1 + s % 5;
      // Without a record the BEST and YOU cells are blank; only stage 2 gets numbers below.
      data.BestMoves(s) = data.BestJumps(s) = data.MyMoves(s) = data.MyJumps(s) = kNoRecord;
    }
    data.StageCleared(2) = 1;
    data.BestMoves(2) = 3;
    data.BestJumps(2) = 5;
    data.MyMoves(2) = 4;
    data.MyJumps(2) = 6;
    play.CurrentStage = 150;
    form = std::make_unique<Form6>(data, play, kForm1, nullptr);
    form->show();
    table = form->findChild<QTableWidget*>(QStringLiteral("Table1"));
  }

  QString Cell(int row, int column) const { return table->item(row, column)->text(); }
  // Rows count from 0, so stage 150 is row 149. The result is -1 unless exactly one whole row is
  // selected.
  int SelectedRow() const {
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.front().row() : -1;
  }
  // sendEvent delivers at once and needs no keyboard focus, so a test can check the outcome right
  // after the call. A key that the widget ignores goes on to its parent, as Qt does for real keys.
  void Key(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
  }
  QPushButton* Button(const char* name) const {
    return form->findChild<QPushButton*>(QString::fromUtf8(name));
  }

  KeptData data;
  PlayState play;
  // Declared after `data` and `play`, so it is destroyed before them; the dialog writes the chosen
  // stage into `play`.
  std::unique_ptr<Form6> form;
  // Owned by the dialog as its child; never deleted here.
  QTableWidget* table = nullptr;
};

TEST_F(Form6Widget, ListsTheStagesWithTheCurrentOneSelected) {
  EXPECT_EQ(form->objectName(), "Form6");
  EXPECT_EQ(form->windowTitle(), "面の一覧");
  // The expected place comes from PlaceDialog itself, so this checks that the dialog uses it and
  // converts to whole pixels, not the placing rule.
  const DialogOrigin origin = PlaceDialog(kForm1);
  EXPECT_EQ(form->pos(),
            QPoint(static_cast<int>(origin.left / 15), static_cast<int>(origin.top / 15)));
  auto* label = form->findChild<QLabel*>(QStringLiteral("Label1"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "通常モード　クリア 1 / 200");
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rowCount(), 200);
  ASSERT_EQ(table->columnCount(), 5);
  QStringList headers;
  for (int c = 0; c < 5; ++c) headers << table->horizontalHeaderItem(c)->text();
  EXPECT_EQ(headers, (QStringList{"面", "難易度", "クリア", "BEST", "YOU"}));
  EXPECT_EQ((QStringList{Cell(1, 0), Cell(1, 1), Cell(1, 2), Cell(1, 3), Cell(1, 4)}),
            (QStringList{"2", "★★★", "○", "3 / 5", "4 / 6"}));
  EXPECT_EQ((QStringList{Cell(199, 0), Cell(199, 1), Cell(199, 2), Cell(199, 3), Cell(199, 4)}),
            (QStringList{"200", "★", "", "", ""}));
  // Read-only: no cell can be edited.
  EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_FALSE(table->item(0, 0)->flags() & Qt::ItemIsEditable);
  EXPECT_EQ(SelectedRow(), 149);
  // Row 149 lies far down the list, so the table must have scrolled to it; both rectangles are in
  // viewport coordinates.
  EXPECT_TRUE(table->viewport()->rect().intersects(table->visualItemRect(table->item(149, 0))));
  EXPECT_EQ(Button("Command1")->text(), "OK");
  EXPECT_EQ(Button("Command2")->text(), "キャンセル");
}

TEST_F(Form6Widget, OkPlaysTheSelectedStage) {
  Key(table, Qt::Key_Down);
  Key(table, Qt::Key_Down);
  EXPECT_EQ(SelectedRow(), 151);
  Key(table, Qt::Key_PageUp);
  // How far Page Up goes depends on the height of the table, so the row is read back instead of
  // being fixed.
  const int afterPageUp = SelectedRow();
  EXPECT_LT(afterPageUp, 151);
  Button("Command1")->click();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(play.CurrentStage, afterPageUp + 1);
}

TEST_F(Form6Widget, EnterPlaysTheSelectedStage) {
  Key(table, Qt::Key_Up);
  // The key goes to the table, not to the OK button. One row up from row 149 is row 148, which is
  // stage 149.
  Key(table, Qt::Key_Return);
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(play.CurrentStage, 149);
}

TEST_F(Form6Widget, ADoubleClickPlaysThatRow) {
  // The row below the one at mid-height, so that a list with its current stage in the middle still
  // gives a different one.
  const int row = table->rowAt(table->viewport()->height() / 2) + 1;
  const QPoint at = table->visualItemRect(table->item(row, 3)).center();
  // The order in which Qt reports a real double click: the second press arrives as the double
  // click event. Item views take mouse events on their viewport, hence the receiver and the
  // coordinates.
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, table->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &event);
  }
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(play.CurrentStage, row + 1);
}

TEST_F(Form6Widget, CancelAndEscapeChangeNothing) {
  // The selection moves first; otherwise a cancel that wrongly took the selected row would still
  // leave stage 150.
  Key(table, Qt::Key_Down);
  Button("Command2")->click();
  EXPECT_EQ(form->result(), QDialog::Rejected);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(play.CurrentStage, 150);

  // The first dialog is closed by now, so Escape is tried on a new one, which starts from stage
  // 150 again.
  Form6 again(data, play, kForm1, nullptr);
  again.show();
  auto* table2 = again.findChild<QTableWidget*>(QStringLiteral("Table1"));
  Key(table2, Qt::Key_Down);
  Key(table2, Qt::Key_Escape);
  EXPECT_EQ(again.result(), QDialog::Rejected);
  EXPECT_FALSE(again.isVisible());
  EXPECT_EQ(play.CurrentStage, 150);
}

TEST_F(Form6Widget, TheVariantListCountsItsOwnStages) {
  play.PlayMode = kVariantMode;
  // Variant stages start at slot 201, so slot 203 is shown as number 3 in row 2. The cleared stage
  // 2 belongs to the normal set and does not count here.
  play.CurrentStage = 203;
  Form6 variant(data, play, kForm1, nullptr);
  variant.show();
  EXPECT_EQ(variant.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
            "変形モード　クリア 0 / 5");
  auto* list = variant.findChild<QTableWidget*>(QStringLiteral("Table1"));
  ASSERT_EQ(list->rowCount(), 5);
  EXPECT_EQ(list->item(2, 0)->text(), "3");
  EXPECT_EQ(list->selectionModel()->selectedRows().front().row(), 2);
}

// The names of the cells of `row` as the table's accessible interface gives them to a screen
// reader.
QStringList SpokenRow(QTableWidget* table, int row) {
  // Qt keeps ownership of the interface, so it is not deleted.
  QAccessibleTableInterface* cells = QAccessible::queryAccessibleInterface(table)->tableInterface();
  QStringList names;
  for (int column = 0; column < cells->columnCount(); ++column)
    names << cells->cellAt(row, column)->text(QAccessible::Name);
  return names;
}

// Each cell as a screen reader reads it, its column first (the focus that takes the reader to the
// current row is read on the accessibility bus, in the AT-SPI test).
TEST_F(Form6Widget, AScreenReaderReadsEachCellWithItsColumn) {
  // Stars, the circle and blank cells are spoken as words: three stars become 3, and a missing
  // record is said to be missing.
  EXPECT_EQ(SpokenRow(table, 1),
            (QStringList{"面 2", "難易度 3", "クリア済み", "BEST 3 / 5", "YOU 4 / 6"}));
  EXPECT_EQ(SpokenRow(table, 199),
            (QStringList{"面 200", "難易度 1", "未クリア", "BEST なし", "YOU なし"}));
}

}  // namespace
}  // namespace rirezur2
