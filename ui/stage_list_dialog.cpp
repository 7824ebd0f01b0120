#include "ui/stage_list_dialog.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <optional>

#include "ui/dialogs.h"
#include "ui/qt_look.h"

namespace rirezur2 {

namespace {

// Widths of the columns 面, 難易度, クリア, BEST and YOU, in twips.
constexpr int kColumnWidths[] = {750, 1500, 900, 1200, 1200};
// How long after the table takes the focus its current cell takes it once more.
constexpr int kRefocusMs = 250;

}  // namespace

Form6::Form6(const KeptData& data, PlayState& play, const WindowPlace& form1, QWidget* parent)
    : QDialog(parent), play_(play), logic_(data, play.PlayMode, play.CurrentStage) {
  SetUpDialog(this, "Form6", kStageListTitle, 6540, 7800, form1);
  MakeLabel1();
  MakeTable1();
  FillTable1();
  MakeButtons();
  SelectCurrentRow();
  table1_->setFocus();
}

void Form6::MakeLabel1() {
  auto* label1 = new QLabel(Utf8(logic_.Label1Caption()), this);
  label1->setObjectName(QStringLiteral("Label1"));
  label1->setTextFormat(Qt::PlainText);
  label1->setGeometry(PxRect(240, 150, 6060, 420));
  label1->setFont(GameFont(14.25));
}

void Form6::MakeTable1() {
  table1_ = new QTableWidget(static_cast<int>(logic_.Rows().size()), kStageListColumns, this);
  table1_->setObjectName(QStringLiteral("Table1"));
  table1_->setAccessibleName(QString::fromUtf8(kStageListTitle));
  table1_->setGeometry(PxRect(240, 660, 6060, 6240));
  table1_->setFont(GameFont(11.25));
  table1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table1_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table1_->setSelectionMode(QAbstractItemView::SingleSelection);
  table1_->setTabKeyNavigation(false);
  table1_->setWordWrap(false);
  table1_->verticalHeader()->setVisible(false);
  table1_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table1_->verticalHeader()->setDefaultSectionSize(Px(330));
  table1_->horizontalHeader()->setFont(GameFont(11.25));
  table1_->horizontalHeader()->setSectionsClickable(false);
  table1_->horizontalHeader()->setStretchLastSection(true);
  QStringList headers;
  for (const char* header : kStageListHeaders) headers << QString::fromUtf8(header);
  table1_->setHorizontalHeaderLabels(headers);
  for (int column = 0; column < kStageListColumns; ++column)
    table1_->setColumnWidth(column, Px(kColumnWidths[column]));
  table1_->installEventFilter(this);
}

void Form6::FillTable1() {
  // The table is filled before it shows, with its updates off, so that the list of 200 stages
  // opens at once.
  const std::vector<StageListRow>& rows = logic_.Rows();
  table1_->setUpdatesEnabled(false);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const StageListRow& row = rows[static_cast<std::size_t>(r)];
    const std::string* cells[] = {&row.number, &row.level, &row.cleared, &row.best, &row.mine};
    for (int column = 0; column < kStageListColumns; ++column) {
      auto* item = new QTableWidgetItem(Utf8(*cells[column]));
      item->setData(Qt::AccessibleTextRole, Utf8(row.spoken[static_cast<std::size_t>(column)]));
      item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
      item->setTextAlignment(column == 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
      if (column == 1) item->setForeground(QColor(255, 0, 0));
      table1_->setItem(r, column, item);
    }
  }
  table1_->setUpdatesEnabled(true);
}

void Form6::MakeButtons() {
  QPushButton* ok = MakeOkButton(this, PxRect(3240, 7080, 1455, 495), 12);
  MakeCancelButton(this, PxRect(4845, 7080, 1455, 495), 12);
  connect(ok, &QPushButton::clicked, this, &Form6::Choose);
  connect(table1_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    // Choose reads the selection rather than an argument, so the clicked row is selected first.
    table1_->selectRow(row);
    Choose();
  });
}

void Form6::SelectCurrentRow() {
  const int current = logic_.CurrentRow();
  // A negative row means there is none to start on: nothing is selected here, and item() is not
  // asked for a row that does not exist.
  if (current < 0) return;
  table1_->setCurrentCell(current, 0);
  table1_->selectRow(current);
  table1_->scrollToItem(table1_->item(current, 0), QAbstractItemView::PositionAtCenter);
}

bool Form6::eventFilter(QObject* watched, QEvent* event) {
  // Qt tells a screen reader of the table's focus, and of its current cell's only when that cell
  // changes while the table has the focus, which it does not have yet when the list is filled.
  // Once the table's own focus has been told, its current cell takes it over: the reader says the
  // current stage's row, not the table.
  // The table's own focus may reach the reader after the cell's, as the dialog is shown and then
  // activated on a busy machine: the cell takes the focus once more a moment later, which a
  // reader that has it on the cell already passes over.
  if (watched == table1_ && event->type() == QEvent::FocusIn) {
    QTimer::singleShot(0, table1_, [this] { FocusCurrentCell(); });
    QTimer::singleShot(kRefocusMs, table1_, [this] { FocusCurrentCell(); });
  }
  return QDialog::eventFilter(watched, event);
}

void Form6::FocusCurrentCell() {
  const QModelIndex current = table1_->currentIndex();
  if (!current.isValid() || !table1_->hasFocus()) return;
  QItemSelectionModel* selection = table1_->selectionModel();
  selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
}

void Form6::Choose() {
  const QModelIndexList selected = table1_->selectionModel()->selectedRows();
  const std::optional<std::int32_t> slot =
      selected.isEmpty() ? std::nullopt : logic_.OkClick(selected.front().row());
  if (!slot) {
    reject();
    return;
  }
  play_.CurrentStage = *slot;
  accept();
}

}  // namespace rirezur2
