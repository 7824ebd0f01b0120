#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <utility>

#include "ui/qt_look.h"
#include "ui/screen_reader.h"

namespace rirezur2 {

namespace {

// The look of each single label of Form1: font size in points, italic, text colour, background
// (the window's peach unless given), centred or left-aligned, a single-line border or none.
struct LabelLook {
  const char* name;
  LabelState Form1State::*member;
  double points;
  bool italic;
  QColor text;
  std::optional<QColor> background;
  bool centred;
  bool border;
};

const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kMagenta(255, 0, 255);
const QColor kGreen(0, 255, 0);
const QColor kOrange(255, 128, 0);
const QColor kLightGreen(192, 255, 192);
const QColor kPink(255, 192, 255);

// Listed in the order the widgets are created, which is also their stacking: Label1 comes after
// Label4 so that it lies over Label4's gap.
const LabelLook kLabelLooks[] = {
    {"Label24", &Form1State::Label24, 20.25, false, kBlack, {}, false, false},
    {"Label4", &Form1State::Label4, 27.75, false, kBlack, {}, true, false},
    {"Label1", &Form1State::Label1, 27.75, false, kBlack, {}, true, false},
    {"Label7", &Form1State::Label7, 14.25, true, kBlack, {}, false, false},
    {"Label8", &Form1State::Label8, 18, false, kRed, {}, false, false},
    {"Label5", &Form1State::Label5, 14.25, true, kBlack, kLightGreen, true, true},
    {"Label6", &Form1State::Label6, 14.25, true, kBlack, kLightGreen, true, true},
    {"Label3", &Form1State::Label3, 18, true, kMagenta, {}, true, false},
    {"Label20", &Form1State::Label20, 36, false, kBlack, {}, true, false},
    {"Label18", &Form1State::Label18, 14.25, true, kBlack, kPink, true, true},
    {"Label19", &Form1State::Label19, 14.25, true, kBlack, kPink, true, true},
    {"Label9", &Form1State::Label9, 18, true, kBlue, {}, true, false},
    {"Label10", &Form1State::Label10, 18, true, kMagenta, {}, true, false},
    {"Label11", &Form1State::Label11, 18, true, kRed, {}, true, false},
    {"Label12", &Form1State::Label12, 18, true, kBlack, {}, true, false},
    {"Label13", &Form1State::Label13, 18, true, kBlack, {}, true, false},
    {"Label14", &Form1State::Label14, 18, true, kOrange, {}, true, false},
    {"Label15", &Form1State::Label15, 18, true, kBlack, {}, true, false},
    {"Label16", &Form1State::Label16, 18, true, kBlack, {}, true, false},
    {"Label21", &Form1State::Label21, 18, false, kRed, {}, true, false},
    {"Label22", &Form1State::Label22, 24, false, kGreen, {}, true, false},
    {"Label23", &Form1State::Label23, 18, false, kBlue, {}, true, false},
};

// The menu items whose availability the control state decides, with their members of
// Form1MenuState.
struct MirroredItemName {
  const char* name;
  MenuItemState Form1MenuState::*member;
};
const MirroredItemName kMirroredItems[] = {
    {"メニュー最初", &Form1MenuState::First},
    {"メニュー続き", &Form1MenuState::Continue},
    {"メニュー面選択", &Form1MenuState::ChooseStage},
    {"メニュー一覧", &Form1MenuState::StageList},
    {"メニュー新しい面", &Form1MenuState::NewStage},
    {"メニューヒント", &Form1MenuState::Hint},
    {"メニューモード", &Form1MenuState::Mode},
    {"メニュー駒変更", &Form1MenuState::Pieces},
    {"メニュー貼り付け", &Form1MenuState::Paste},
    {"メニュー読み込み", &Form1MenuState::Import},
    {"メニュー書き出し", &Form1MenuState::Export},
    {"メニュー進める", &Form1MenuState::Redo},
    {"メニュー自分の解答", &Form1MenuState::ReplayMine},
    {"メニュー最善の解答", &Form1MenuState::ReplayBest},
    {"メニュー前回の続き", &Form1MenuState::Resume},
    {"メニュー行き先", &Form1MenuState::Landings},
};

// The keys of the board and of the side labels. The menu items' keys (H ヒント, L 面の一覧,
// Ctrl+Q quitting) are their actions' shortcuts, shown in the menus.
struct KeyBinding {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  Form1Key command;
};
const KeyBinding kKeyBindings[] = {
    {Qt::Key_Left, Qt::NoModifier, Form1Key::Left},
    {Qt::Key_Right, Qt::NoModifier, Form1Key::Right},
    {Qt::Key_Up, Qt::NoModifier, Form1Key::Up},
    {Qt::Key_Down, Qt::NoModifier, Form1Key::Down},
    {Qt::Key_Space, Qt::NoModifier, Form1Key::Press},
    {Qt::Key_Return, Qt::NoModifier, Form1Key::Press},
    {Qt::Key_Enter, Qt::NoModifier, Form1Key::Press},
    {Qt::Key_Space, Qt::ShiftModifier, Form1Key::AltPress},
    {Qt::Key_Return, Qt::ShiftModifier, Form1Key::AltPress},
    {Qt::Key_Enter, Qt::ShiftModifier, Form1Key::AltPress},
    {Qt::Key_Backspace, Qt::NoModifier, Form1Key::Undo},
    {Qt::Key_Z, Qt::ControlModifier, Form1Key::Undo},
    {Qt::Key_F5, Qt::NoModifier, Form1Key::Restart},
    {Qt::Key_R, Qt::ControlModifier, Form1Key::Restart},
    {Qt::Key_PageUp, Qt::NoModifier, Form1Key::Back},
    {Qt::Key_PageDown, Qt::NoModifier, Form1Key::Next},
    {Qt::Key_D, Qt::NoModifier, Form1Key::Level},
    {Qt::Key_Escape, Qt::NoModifier, Form1Key::Escape},
};

std::optional<Form1Key> BoundKey(const QKeyEvent& event) {
  // The keypad's arrows and Enter are the same keys.
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  for (const KeyBinding& binding : kKeyBindings) {
    if (binding.key == event.key() && binding.modifiers == modifiers) return binding.command;
  }
  return std::nullopt;
}

bool Holds(const std::vector<int>& squares, int k) {
  return std::find(squares.begin(), squares.end(), k) != squares.end();
}

// What a screen reader hears of a square besides its name: a hint's mark, a landing square of the
// selected piece, then its place.
QString SquareDescription(int k, const std::vector<int>& hintMarks, bool landing) {
  QStringList parts;
  for (std::size_t i = 0; i < hintMarks.size(); ++i) {
    if (hintMarks[i] != k) continue;
    parts << (i == 0 ? QStringLiteral("ヒント：動かす駒")
                     : QStringLiteral("ヒント：%1 番目の行き先").arg(i));
  }
  if (landing) parts << QStringLiteral("行き先");
  parts << QStringLiteral("%1 行目 %2 列目").arg(RowOf(k)).arg(ColumnOf(k));
  return parts.join(QStringLiteral("、"));
}

// The order of the hint's landings on square k, as the board numbers them: "2", or "1・3" for a
// square landed on twice; the piece's own square has none of its own.
QString MarkNumber(int k, const std::vector<int>& hintMarks) {
  QStringList numbers;
  for (std::size_t i = 1; i < hintMarks.size(); ++i) {
    if (hintMarks[i] == k) numbers << QString::number(i);
  }
  return numbers.join(QStringLiteral("・"));
}

void Style(ClickableLabel* label, double points, bool italic, const QColor& text,
           std::optional<QColor> background, bool centred, bool border) {
  label->SetDesignFont(GameFont(points, italic));
  label->setTextFormat(Qt::PlainText);  // captions may come from files: never rich text
  label->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
  // Black on the window's peach is what a label inherits. The other looks share one palette each,
  // made once from the inherited one: a palette of its own per label is slow to build.
  if (text != kBlack || background) {
    static std::map<std::pair<QRgb, QRgb>, QPalette> palettes;
    const std::pair<QRgb, QRgb> key{text.rgba(), background ? background->rgba() : 0};
    auto [found, added] = palettes.try_emplace(key, label->palette());
    if (added) {
      found->second.setColor(QPalette::WindowText, text);
      if (background) found->second.setColor(QPalette::Window, *background);
    }
    label->setPalette(found->second);
    label->setAutoFillBackground(background.has_value());
  }
  if (border) {
    label->setFrameShape(QFrame::Box);
    label->setFrameShadow(QFrame::Plain);
    label->setLineWidth(1);
  }
}

}  // namespace

MainWindow::MainWindow(Game& game, StageEditor& editor, Form1Commands& commands)
    : game_(game), editor_(editor), commands_(commands), input_(game, editor, commands) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("RIREZUR2"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);

  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("Form1Client"));
  client_->setFixedSize(Px(15240), Px(10680));
  QPalette palette = client_->palette();
  palette.setColor(QPalette::Window, kPeach);
  palette.setColor(QPalette::WindowText, kBlack);
  client_->setPalette(palette);
  client_->setAutoFillBackground(true);
  setCentralWidget(client_);
  client_->installEventFilter(this);

  BuildBoard();
  std::array<QWidget*, kCellCount> squares{};
  std::copy(image1_.begin(), image1_.end(), squares.begin());
  screenReader_ = new ScreenReaderBridge(this, squares);
  BuildPanels();
  BuildMenus();
  SetTabOrder();
  focusChanged_ = connect(qApp, &QApplication::focusChanged, this, [this] { ShowFocusFrames(); });
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  // The widgets take the control state at the first Mirror(), when the start-up has drawn its
  // stage, or when the window is first shown.
}

MainWindow::~MainWindow() {
  // The controls go before the window does, and their focus and events with them.
  disconnect(focusChanged_);
  client_->removeEventFilter(this);
  for (QWidget* control : client_->findChildren<QWidget*>()) control->removeEventFilter(this);
}

ClickableLabel* MainWindow::MakeLabel(const char* name, const LabelState& state) {
  auto* label = new ClickableLabel(client_);
  label->setObjectName(QString::fromUtf8(name));
  label->setGeometry(PxRect(state.place));
  // A mouse press anywhere hides the keyboard's focus frames.
  label->installEventFilter(this);
  return label;
}

void MainWindow::BuildBoard() {
  const Form1State& f = game_.form;
  for (int k = 0; k < kCellCount; ++k) {
    ClickableLabel* image = MakeLabel(("Image1(" + std::to_string(k) + ")").c_str(),
                                      LabelState{{}, true, f.Image1[k].place});
    image->setFrameShape(QFrame::Box);
    image->setFrameShadow(QFrame::Plain);
    image->setLineWidth(1);
    // Not QLabel's scaled contents: paintEvent draws the picture at the square's own size and
    // pixel ratio, and a scaled label would keep two more copies of every picture it shows.
    // Only the square under the cursor is the board's Tab stop (MirrorBoardMarks).
    image->setFocusPolicy(Qt::NoFocus);
    // The keys go on from the square clicked.
    const auto keepFocus = [this] {
      if (boardStop_ != kNoCell && image1_[boardStop_]->isVisible())
        image1_[boardStop_]->setFocus(Qt::MouseFocusReason);
    };
    image->onClick = [this, k, keepFocus] {
      Dispatch([this, k] { input_.ClickSquare(k); });
      keepFocus();
    };
    image->onRightClick = [this, k, keepFocus] {
      Dispatch([this, k] { input_.RightClickSquare(k); });
      keepFocus();
    };
    image1_[k] = image;
  }
  // The names lie over the squares; a click on a name is a click on its square.
  for (int k = 0; k < kCellCount; ++k) {
    ClickableLabel* name = MakeLabel(("Label2(" + std::to_string(k) + ")").c_str(), f.Label2[k]);
    Style(name, 15.75, true, kRed, std::nullopt, true, false);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    name->raise();
    label2_[k] = name;
  }
}

void MainWindow::BuildPanels() {
  Form1State& f = game_.form;
  for (const LabelLook& look : kLabelLooks) {
    ClickableLabel* label = MakeLabel(look.name, f.*look.member);
    Style(label, look.points, look.italic, look.text, look.background, look.centred, look.border);
    labels_.push_back(MirroredLabel{label, look.member});
  }
  const auto find = [this](const char* name) {
    return client_->findChild<ClickableLabel*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly);
  };
  find("Label5")->onClick = [this] { Command([this] { commands_.Label5Click(); }); };
  find("Label6")->onClick = [this] { Command([this] { commands_.Label6Click(); }); };
  find("Label7")->onClick = [this] { Command([this] { editor_.Label7Click(); }); };
  find("Label18")->onClick = [this] { Command([this] { game_.Label18Click(); }); };
  find("Label19")->onClick = [this] { Command([this] { game_.Label19Click(); }); };
  // Reached with Tab, never by a click: a player who uses the mouse sees no focus. They take
  // their focus policy once the window is shown (setVisible).
  for (const char* name : {"Label5", "Label6", "Label18", "Label19"})
    sideLabels_.push_back(find(name));

  for (int i = 0; i < kSolutionListSize; ++i) {
    ClickableLabel* label = MakeLabel(("Label17(" + std::to_string(i) + ")").c_str(), f.Label17[i]);
    Style(label, 18, true, kBlack, std::nullopt, false, false);
    label17_[i] = label;
  }

  image2_ = MakeLabel("Image2", LabelState{{}, true, f.Image2.place});
  image2_->SetDrawing(QStringLiteral(":/pictures/clear_mark.svg"));
  image2_->setAccessibleName(QStringLiteral("クリア"));

  const auto makeButton = [this](const char* name, const ButtonState& state) {
    auto* button = new QPushButton(Utf8(state.caption), client_);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(PxRect(state.place));
    button->setFont(GameFont(12));
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    button->installEventFilter(this);
    return button;
  };
  command1_ = makeButton("Command1", f.Command1);
  command2_ = makeButton("Command2", f.Command2);
  connect(command1_, &QPushButton::clicked, this,
          [this] { Command([this] { editor_.Command1Click(); }); });
  connect(command2_, &QPushButton::clicked, this,
          [this] { Command([this] { editor_.Command2Click(); }); });
  command3_ = makeButton("Command3", f.Command3);
  connect(command3_, &QPushButton::clicked, this,
          [this] { Command([this] { commands_.Command3Click(); }); });
  BuildReplayPanel();
}

void MainWindow::BuildReplayPanel() {
  const ReplayPanelState& state = game_.form.ReplayPanel;
  replayPanel_ = new QFrame(client_);
  replayPanel_->setObjectName(QStringLiteral("ReplayPanel"));
  replayPanel_->setGeometry(PxRect(state.place));
  replayPanel_->setFrameShape(QFrame::Box);
  replayPanel_->setFrameShadow(QFrame::Plain);
  auto* row = new QHBoxLayout(replayPanel_);
  row->setContentsMargins(Px(120), 0, Px(120), 0);
  row->setSpacing(Px(120));
  const auto makeLabel = [this, row](const char* name, double points) {
    auto* label = new QLabel(replayPanel_);
    label->setObjectName(QString::fromUtf8(name));
    label->setFont(GameFont(points));
    label->setTextFormat(Qt::PlainText);
    row->addWidget(label);
    return label;
  };
  replayTitle_ = makeLabel("ReplayTitle", 12);
  replayCount_ = makeLabel("ReplayCount", 14.25);
  // Wide enough for the longest count, so that the buttons stay where they are as it grows.
  replayCount_->setMinimumWidth(
      replayCount_->fontMetrics().horizontalAdvance(QStringLiteral("99 / 99 ジャンプ")));
  row->addStretch(1);
  // The keys do the same; the buttons take no focus, so that the keys stay with the board.
  const auto makeButton = [this, row](const char* name, const char* caption,
                                      std::function<void()> run) {
    auto* button = new QPushButton(QString::fromUtf8(caption), replayPanel_);
    button->setObjectName(QString::fromUtf8(name));
    button->setFont(GameFont(12));
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, [this, run] { Dispatch(run); });
    row->addWidget(button);
    return button;
  };
  replayBack_ = makeButton("ReplayBack", "← 戻る", [this] { commands_.ReplayBack(); });
  replayNext_ = makeButton("ReplayNext", "進む →", [this] { commands_.ReplayNext(); });
  makeButton("ReplayEnd", "終わる", [this] { commands_.EndReplay(); });
  replayPanel_->setVisible(false);
}

void MainWindow::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MenuBar"));
  bar->setNativeMenuBar(false);
  const auto menu = [bar](const char* name, const char* caption) {
    QMenu* m = bar->addMenu(QString::fromUtf8(caption));
    m->setObjectName(QString::fromUtf8(name));
    m->menuAction()->setObjectName(QString::fromUtf8(name));
    return m;
  };
  const auto item = [this](QMenu* m, const char* name, const char* caption,
                           std::function<void()> run) {
    QAction* action = m->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromUtf8(name));
    connect(action, &QAction::triggered, this, [this, run] { Command(run); });
    return action;
  };

  QMenu* puzzle = menu("メニューパズル", "パズル");
  item(puzzle, "メニュー最初", "最初の面から始める", [this] { commands_.MenuFirst(); });
  item(puzzle, "メニュー続き", "続きの面から始める", [this] { commands_.MenuContinue(); });
  item(puzzle, "メニュー面選択", "面を選択する", [this] { commands_.MenuChooseStage(); });
  item(puzzle, "メニュー一覧", "面の一覧", [this] {
    commands_.MenuStageList();
  })->setShortcut(QKeySequence(Qt::Key_L));
  item(puzzle, "メニュー新しい面", "新しい面を作る", [this] { commands_.MenuNewStage(); });
  item(puzzle, "メニューヒント", "ヒント", [this] {
    commands_.MenuHint();
  })->setShortcut(QKeySequence(Qt::Key_H));
  // The stages that travel between players, by their codes and by stage set files.
  puzzle->addSeparator()->setObjectName(QStringLiteral("区分線2"));
  item(puzzle, "メニューコピー", "面のコードをコピー", [this] {
    commands_.MenuCopyCode();
  })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  item(puzzle, "メニュー貼り付け", "コードから面を追加", [this] {
    commands_.MenuPasteCode();
  })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  item(puzzle, "メニュー読み込み", "面を読み込む…", [this] { commands_.MenuImportStages(); });
  item(puzzle, "メニュー書き出し", "面を書き出す…", [this] { commands_.MenuExportStages(); });
  puzzle->addSeparator()->setObjectName(QStringLiteral("区分線再生"));
  // Qt's standard keys of Redo on this platform: Ctrl+Y and Ctrl+Shift+Z. A greyed item's keys do
  // nothing.
  item(puzzle, "メニュー進める", "１手進める", [this] { commands_.MenuRedo(); })
      ->setShortcuts(
          {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  item(puzzle, "メニュー自分の解答", "自分の解答を再生", [this] { commands_.MenuReplayMine(); });
  item(puzzle, "メニュー最善の解答", "最善の解答を再生", [this] { commands_.MenuReplayBest(); });
  puzzle->addSeparator()->setObjectName(QStringLiteral("区分線"));
  // RAZOVUR２, not the game's name: the window's design spells the quit item so, on purpose, and
  // Widgets.TheMenuBarHasEveryItemWithItsCaption keeps it so.
  item(puzzle, "メニュー終了", "RAZOVUR２　の終了", [this] {
    commands_.MenuQuit();
  })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  QMenu* options = menu("メニューオプション", "オプション");
  item(options, "メニューモード", "モード変更", [this] { commands_.MenuMode(); });
  item(options, "メニュー駒変更", "駒の変更", [this] { commands_.MenuPieces(); });
  item(options, "メニューエディタ", "面エディタ", [this] { commands_.MenuEditor(); });
  options->addSeparator()->setObjectName(QStringLiteral("区分線オプション"));
  const auto option = [this](QAction* action) {
    action->setCheckable(true);
    return action;
  };
  option(item(options, "メニュー前回の続き", "前回の続きから始める", [this] {
    commands_.MenuResume();
    if (onOptionsChanged) onOptionsChanged();
  }));
  option(item(options, "メニュー行き先", "行き先を表示", [this] {
    commands_.MenuLandings();
    if (onOptionsChanged) onOptionsChanged();
  }));

  QMenu* help = menu("メニューヘルプ", "ヘルプ");
  item(help, "メニュールール", "ルールの説明", [this] { commands_.MenuRules(); });
  item(help, "メニューバージョン", "バージョン情報", [this] { commands_.MenuVersion(); });

  for (const MirroredItemName& entry : kMirroredItems)
    menuItems_.push_back({findChild<QAction*>(QString::fromUtf8(entry.name)), entry.member});
}

// Board, ＢＡＣＫ, ＮＥＸＴ, １手戻し, やり直し; in the editor, where those four are hidden, board,
// 登録, 取消, 調べる. Hidden controls are passed over.
void MainWindow::SetTabOrder() {
  std::vector<QWidget*> order(image1_.begin(), image1_.end());
  order.insert(order.end(), sideLabels_.begin(), sideLabels_.end());
  order.push_back(command1_);
  order.push_back(command2_);
  order.push_back(command3_);
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void MainWindow::Command(const std::function<void()>& handler) {
  Dispatch([this, &handler] {
    commands_.EndReplay();
    handler();
  });
}

void MainWindow::Dispatch(const std::function<void()>& handler) {
  if (ended_) return;
  // The hint's marks stay until an event changes anything else.
  std::optional<Form1State> before;
  if (!game_.form.HintMarks.empty()) before = game_.form;
  const ScreenReaderBridge::Before heard = screenReader_->Watch(game_.form);
  try {
    handler();
    if (before) AfterEvent(*before, game_.form);
    Mirror();
    screenReader_->Tell(heard, game_.form);
  } catch (const ProgramEnded&) {
    ended_ = true;
  } catch (const std::exception& fault) {
    // The last resort: nothing may cross the event loop. Every save replaces its file whole, so
    // ending here leaves no file half-written.
    EndOnFault(fault.what());
  }
}

void MainWindow::EndOnFault(const char* what) {
  ended_ = true;
  try {
    game_.host().MessageBox(UnexpectedFaultMessage(what), kProgramTitle);
  } catch (...) {
    // The message could not be shown either; the end goes on without it.
  }
  game_.host().Quit(1);
}

bool MainWindow::IsSquare(const QObject* object) const {
  return object != nullptr && std::find(image1_.begin(), image1_.end(), object) != image1_.end();
}

bool MainWindow::HandleKey(QObject* watched, QKeyEvent* event) {
  if (!keyboardInUse_) {
    keyboardInUse_ = true;
    ShowFocusFrames();
  }
  const std::optional<Form1Key> key = BoundKey(*event);
  if (!key) return false;
  // A click a key: one press, however long it is held.
  if ((*key == Form1Key::Press || *key == Form1Key::AltPress) && event->isAutoRepeat()) return true;
  // A replay's keys are its own wherever the focus is; any other ends it, then does its command.
  if (commands_.Replaying()) {
    Dispatch([this, command = *key] { input_.Key(command); });
    return true;
  }
  // The right button's key is the board's alone.
  if (*key == Form1Key::AltPress && watched != this && !IsSquare(watched)) return false;
  if (*key == Form1Key::Press) {
    const auto side = std::find(sideLabels_.begin(), sideLabels_.end(), watched);
    if (side != sideLabels_.end()) {
      if ((*side)->onClick) (*side)->onClick();
      return true;
    }
    if (auto* button = qobject_cast<QPushButton*>(watched)) {
      if (event->key() == Qt::Key_Space) return false;  // the button's own press
      button->click();
      return true;
    }
  }
  Dispatch([this, command = *key] { input_.Key(command); });
  return true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // A menu item's key is used before the control with the focus sees it.
      if (!keyboardInUse_) {
        keyboardInUse_ = true;
        ShowFocusFrames();
      }
      break;
    case QEvent::KeyPress:
      if (HandleKey(watched, static_cast<QKeyEvent*>(event))) return true;
      break;
    case QEvent::MouseButtonPress:
      if (keyboardInUse_) {
        keyboardInUse_ = false;
        ShowFocusFrames();
      }
      break;
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // Only the player's Tab counts, not Qt's moving the focus off a control it hides.
      if (mirroring_ || (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)) break;
      if (!IsSquare(watched)) break;
      if (event->type() == QEvent::FocusIn) {
        Dispatch([this] { input_.BoardFocused(); });
      } else {
        Dispatch([this] { input_.BoardLeft(); });
      }
      break;
    }
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // No control has the focus (a board without squares).
  if (!HandleKey(this, event)) QMainWindow::keyPressEvent(event);
}

void MainWindow::ShowFocusFrames() {
  for (ClickableLabel* label : sideLabels_) {
    label->SetFrames(keyboardInUse_ && label->hasFocus() ? ClickableLabel::kCursorFrame
                                                         : ClickableLabel::kNoFrame);
  }
}

void MainWindow::MirrorLabel(ClickableLabel* widget, const LabelState& state, LabelState& shown) {
  if (firstMirror_ || state.place != shown.place) widget->setGeometry(PxRect(state.place));
  if (firstMirror_ || state.caption != shown.caption) widget->SetCaption(Utf8(state.caption));
  if (firstMirror_ || state.visible != shown.visible) widget->setVisible(state.visible);
  shown = state;
}

// Before the square's name is mirrored: its accessible name is made of the name and the picture.
// A square to be hidden is added to `toHide`, so that the focus can leave it first.
void MainWindow::MirrorPicture(int k, std::vector<int>& toHide) {
  const PictureState& state = game_.form.Image1[k];
  const LabelState& name = game_.form.Label2[k];
  PictureState& shown = shown_.Image1[k];
  const LabelState& shownName = shown_.Label2[k];
  ClickableLabel* image = image1_[k];
  if (firstMirror_ || state.place != shown.place) image->setGeometry(PxRect(state.place));
  if (firstMirror_ || state.picture != shown.picture) {
    image->SetDrawing(state.picture >= 1 && state.picture <= kPictureCount
                          ? PiecePicturePath(state.picture)
                          : QString());
  }
  if (firstMirror_ || state.visible != shown.visible) {
    if (state.visible) {
      image->setVisible(true);
    } else {
      toHide.push_back(k);
    }
  }
  if (firstMirror_ || state.picture != shown.picture || name.caption != shownName.caption ||
      name.visible != shownName.visible)
    image->setAccessibleName(SquareName(game_.form, k));
  shown = state;
}

// After the squares' pictures: the cursor's frame, the hint's marks and the board's Tab stop,
// which carries the keyboard's focus (and so a screen reader's) while the cursor shows.
void MainWindow::MirrorBoardMarks(bool boardHadFocus) {
  const Form1State& f = game_.form;
  const bool marksChanged =
      firstMirror_ || f.HintMarks != shown_.HintMarks || f.LandingMarks != shown_.LandingMarks;
  for (int k = 0; k < kCellCount; ++k) {
    const bool landing = Holds(f.LandingMarks, k);
    image1_[k]->SetFrames(
        (Holds(f.HintMarks, k) ? ClickableLabel::kHintFrame : 0) |
        (landing ? ClickableLabel::kLandingFrame : 0) |
        (f.Cursor.shown && f.Cursor.cell == k ? ClickableLabel::kCursorFrame : 0));
    if (marksChanged) {
      image1_[k]->setAccessibleDescription(SquareDescription(k, f.HintMarks, landing));
      image1_[k]->SetMarkNumber(MarkNumber(k, f.HintMarks));
    }
  }

  const int stop = CursorSquare(f, game_.play);
  if (stop != boardStop_) {
    if (boardStop_ != kNoCell) image1_[boardStop_]->setFocusPolicy(Qt::NoFocus);
    if (stop != kNoCell) image1_[stop]->setFocusPolicy(Qt::TabFocus);
    boardStop_ = stop;
  }
  // The board's focus, also one that Qt has just moved onto a square, is on its stop.
  if ((boardHadFocus || IsSquare(focusWidget())) && stop != kNoCell &&
      focusWidget() != image1_[stop])
    image1_[stop]->setFocus(Qt::OtherFocusReason);
  const bool onSquare = f.Cursor.cell >= 0 && f.Cursor.cell < kCellCount;
  if (onSquare && f.Cursor.shown && (!shown_.Cursor.shown || f.Cursor.cell != shown_.Cursor.cell))
    image1_[f.Cursor.cell]->setFocus(Qt::OtherFocusReason);
  shown_.Cursor = f.Cursor;
  shown_.HintMarks = f.HintMarks;
  shown_.LandingMarks = f.LandingMarks;
}

void MainWindow::MirrorReplayPanel() {
  const ReplayPanelState& state = game_.form.ReplayPanel;
  ReplayPanelState& shown = shown_.ReplayPanel;
  if (!firstMirror_ && state == shown) return;
  replayTitle_->setText(Utf8(state.title));
  replayCount_->setText(Utf8(state.caption));
  replayBack_->setEnabled(state.canBack);
  replayNext_->setEnabled(state.canNext);
  replayPanel_->setVisible(state.visible);
  shown = state;
}

void MainWindow::Mirror() {
  const Form1State& f = game_.form;
  // Qt moves the focus off a control it hides; the board takes it back below.
  mirroring_ = true;
  const bool boardHadFocus = IsSquare(focusWidget());
  for (const MirroredLabel& label : labels_)
    MirrorLabel(label.widget, f.*label.member, shown_.*label.member);
  std::vector<int> toHide;
  for (int k = 0; k < kCellCount; ++k) {
    MirrorPicture(k, toHide);
    MirrorLabel(label2_[k], f.Label2[k], shown_.Label2[k]);
  }
  MirrorBoardMarks(boardHadFocus);
  for (int k : toHide) image1_[k]->setVisible(false);
  for (int i = 0; i < kSolutionListSize; ++i)
    MirrorLabel(label17_[i], f.Label17[i], shown_.Label17[i]);
  if (firstMirror_ || f.Image2.visible != shown_.Image2.visible)
    image2_->setVisible(f.Image2.visible);
  shown_.Image2 = f.Image2;
  const auto mirrorButton = [this](QPushButton* button, const ButtonState& state,
                                   ButtonState& shown) {
    if (firstMirror_ || state.caption != shown.caption) button->setText(Utf8(state.caption));
    if (firstMirror_ || state.visible != shown.visible) button->setVisible(state.visible);
    shown = state;
  };
  mirrorButton(command1_, f.Command1, shown_.Command1);
  mirrorButton(command2_, f.Command2, shown_.Command2);
  mirrorButton(command3_, f.Command3, shown_.Command3);
  MirrorReplayPanel();
  mirroring_ = false;
  for (const MirroredItem& item : menuItems_) {
    const MenuItemState& state = f.Menu.*item.member;
    MenuItemState& shown = shown_.Menu.*item.member;
    if (firstMirror_ || state.enabled != shown.enabled) item.action->setEnabled(state.enabled);
    // A checkable item is checked as the state says, also after Qt has turned it by its click.
    if (item.action->isCheckable()) item.action->setChecked(state.checked);
    shown = state;
  }
  firstMirror_ = false;
}

void MainWindow::setVisible(bool visible) {
  if (visible && firstMirror_) Mirror();
  QMainWindow::setVisible(visible);
  // A QLabel that can take the focus builds a text document for its caption, when the caption is
  // set and when the label is polished, which showing the window does: for the four side labels,
  // a cost in the way of the window's first appearance (scripts/startup-bench.sh measures it).
  // Made focusable only now, a side label builds it when the focus first reaches it (or its
  // caption changes), and draws the same caption in the same pixels with it as without.
  if (visible) {
    for (ClickableLabel* label : sideLabels_) label->setFocusPolicy(Qt::TabFocus);
  }
}

void MainWindow::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  if (iconSet_) return;
  iconSet_ = true;
  // The icon's sizes are drawn once the window has painted, off the way to its first
  // picture.
  QTimer::singleShot(0, this, [this] { setWindowIcon(WindowIcon()); });
}

QRect MainWindow::OnScreen(const Place& area) const {
  const QRect local = PxRect(area);
  return QRect(client_->mapToGlobal(local.topLeft()), local.size());
}

QRect MainWindow::ClientOnScreen() const {
  return QRect(client_->mapToGlobal(QPoint(0, 0)), client_->size());
}

WindowPlace MainWindow::FrameInTwips() const {
  const QRect frame = frameGeometry();
  return WindowPlace{Twips(frame.left()), Twips(frame.top()), Twips(frame.width()),
                     Twips(frame.height())};
}

}  // namespace rirezur2
