#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <map>
#include <optional>
#include <utility>

#include "ui/qt_look.h"

namespace rirezur2 {

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  QLabel::mouseReleaseEvent(event);
  if (click && onClick) onClick();
}

void ClickableLabel::SetDesignFont(const QFont& font) {
  designFont_ = font;
  setFont(font);
  fitted_ = false;
}

void ClickableLabel::SetCaption(const QString& caption) {
  setText(caption);
  fitted_ = false;
}

void ClickableLabel::SetDrawing(const QString& path) {
  drawing_ = path;
  renderedRatio_ = 0;
  if (path.isEmpty()) setPixmap(QPixmap());
  update();
}

void ClickableLabel::paintEvent(QPaintEvent* event) {
  // What is set here is painted at once; the update it asks for paints the same again.
  if (!fitted_) {
    fitted_ = true;
    const QFont font = FittedFont(designFont_, text(), contentsRect().width(), alignment());
    if (font != this->font()) setFont(font);
  }
  if (!drawing_.isEmpty() &&
      (renderedRatio_ != devicePixelRatioF() || renderedSize_ != contentsRect().size())) {
    renderedRatio_ = devicePixelRatioF();
    renderedSize_ = contentsRect().size();
    setPixmap(Drawing(drawing_, renderedSize_, renderedRatio_));
  }
  QLabel::paintEvent(event);
}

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
    : game_(game), editor_(editor), commands_(commands) {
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

  BuildBoard();
  BuildPanels();
  BuildMenus();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  // The widgets take the control state at the first Mirror(), when the start-up has drawn its
  // stage, or when the window is first shown.
}

ClickableLabel* MainWindow::MakeLabel(const char* name, const LabelState& state) {
  auto* label = new ClickableLabel(client_);
  label->setObjectName(QString::fromUtf8(name));
  label->setGeometry(PxRect(state.place));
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
    image->setScaledContents(true);
    image->onClick = [this, k] { Dispatch([this, k] { game_.Image1Click(k); }); };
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
  find("Label5")->onClick = [this] { Dispatch([this] { commands_.Label5Click(); }); };
  find("Label6")->onClick = [this] { Dispatch([this] { commands_.Label6Click(); }); };
  find("Label7")->onClick = [this] { Dispatch([this] { editor_.Label7Click(); }); };
  find("Label18")->onClick = [this] { Dispatch([this] { game_.Label18Click(); }); };
  find("Label19")->onClick = [this] { Dispatch([this] { game_.Label19Click(); }); };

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
    return button;
  };
  command1_ = makeButton("Command1", f.Command1);
  command2_ = makeButton("Command2", f.Command2);
  connect(command1_, &QPushButton::clicked, this,
          [this] { Dispatch([this] { editor_.Command1Click(); }); });
  connect(command2_, &QPushButton::clicked, this,
          [this] { Dispatch([this] { editor_.Command2Click(); }); });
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
    connect(action, &QAction::triggered, this, [this, run] { Dispatch(run); });
    return action;
  };

  QMenu* puzzle = menu("メニューパズル", "パズル");
  menuFirst_ =
      item(puzzle, "メニュー最初", "最初の面から始める", [this] { commands_.MenuFirst(); });
  menuContinue_ =
      item(puzzle, "メニュー続き", "続きの面から始める", [this] { commands_.MenuContinue(); });
  menuChooseStage_ =
      item(puzzle, "メニュー面選択", "面を選択する", [this] { commands_.MenuChooseStage(); });
  menuStageList_ = item(puzzle, "メニュー一覧", "面の一覧", [this] { commands_.MenuStageList(); });
  menuNewStage_ =
      item(puzzle, "メニュー新しい面", "新しい面を作る", [this] { commands_.MenuNewStage(); });
  menuHint_ = item(puzzle, "メニューヒント", "ヒント", [this] { commands_.MenuHint(); });
  puzzle->addSeparator()->setObjectName(QStringLiteral("区分線"));
  // RAZOVUR２, not the game's name: the window's design spells the quit item so, on purpose, and
  // Widgets.TheMenuBarHasEveryItemWithItsCaption keeps it so.
  item(puzzle, "メニュー終了", "RAZOVUR２　の終了", [this] { commands_.MenuQuit(); });

  QMenu* options = menu("メニューオプション", "オプション");
  menuMode_ = item(options, "メニューモード", "モード変更", [this] { commands_.MenuMode(); });
  menuPieces_ = item(options, "メニュー駒変更", "駒の変更", [this] { commands_.MenuPieces(); });
  item(options, "メニューエディタ", "面エディタ", [this] { commands_.MenuEditor(); });

  QMenu* help = menu("メニューヘルプ", "ヘルプ");
  item(help, "メニュールール", "ルールの説明", [this] { commands_.MenuRules(); });
  item(help, "メニューバージョン", "バージョン情報", [this] { commands_.MenuVersion(); });
}

void MainWindow::Dispatch(const std::function<void()>& handler) {
  if (ended_) return;
  try {
    handler();
  } catch (const ProgramEnded&) {
    ended_ = true;
    return;
  }
  Mirror();
}

void MainWindow::MirrorLabel(ClickableLabel* widget, const LabelState& state, LabelState& shown) {
  if (firstMirror_ || state.place != shown.place) widget->setGeometry(PxRect(state.place));
  if (firstMirror_ || state.caption != shown.caption) widget->SetCaption(Utf8(state.caption));
  if (firstMirror_ || state.visible != shown.visible) widget->setVisible(state.visible);
  shown = state;
}

// Before the square's name is mirrored: its accessible name is made of the name and the picture.
void MainWindow::MirrorPicture(int k) {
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
  if (firstMirror_ || state.visible != shown.visible) image->setVisible(state.visible);
  if (firstMirror_ || state.picture != shown.picture || name.caption != shownName.caption ||
      name.visible != shownName.visible) {
    const QString description = PieceDescription(state.picture);
    image->setAccessibleName(name.caption.empty() || !name.visible
                                 ? description
                                 : Utf8(name.caption) + QStringLiteral("：") + description);
  }
  shown = state;
}

void MainWindow::Mirror() {
  const Form1State& f = game_.form;
  for (const MirroredLabel& label : labels_)
    MirrorLabel(label.widget, f.*label.member, shown_.*label.member);
  for (int k = 0; k < kCellCount; ++k) {
    MirrorPicture(k);
    MirrorLabel(label2_[k], f.Label2[k], shown_.Label2[k]);
  }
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
  const auto mirrorItem = [this](QAction* item, const MenuItemState& state, MenuItemState& shown) {
    if (firstMirror_ || state.enabled != shown.enabled) item->setEnabled(state.enabled);
    shown = state;
  };
  mirrorItem(menuFirst_, f.Menu.First, shown_.Menu.First);
  mirrorItem(menuContinue_, f.Menu.Continue, shown_.Menu.Continue);
  mirrorItem(menuChooseStage_, f.Menu.ChooseStage, shown_.Menu.ChooseStage);
  mirrorItem(menuStageList_, f.Menu.StageList, shown_.Menu.StageList);
  mirrorItem(menuNewStage_, f.Menu.NewStage, shown_.Menu.NewStage);
  mirrorItem(menuHint_, f.Menu.Hint, shown_.Menu.Hint);
  mirrorItem(menuMode_, f.Menu.Mode, shown_.Menu.Mode);
  mirrorItem(menuPieces_, f.Menu.Pieces, shown_.Menu.Pieces);
  firstMirror_ = false;
}

void MainWindow::setVisible(bool visible) {
  if (visible && firstMirror_) Mirror();
  QMainWindow::setVisible(visible);
}

void MainWindow::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  if (iconSet_) return;
  iconSet_ = true;
  // The icon's seven sizes are drawn once the window has painted, off the way to its first
  // picture.
  QTimer::singleShot(0, this, [this] { setWindowIcon(WindowIcon()); });
}

WindowPlace MainWindow::FrameInTwips() const {
  const QRect frame = frameGeometry();
  return WindowPlace{Twips(frame.left()), Twips(frame.top()), Twips(frame.width()),
                     Twips(frame.height())};
}

}  // namespace rirezur2
