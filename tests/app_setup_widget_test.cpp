// What the application is to the desktop: its desktop entry, its window icon, and Qt's own texts
// in Japanese whatever the locale.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTranslator>

#include <memory>

#include "ui/app_setup.h"
#include "ui/qt_look.h"

namespace rirezur2 {
namespace {

TEST(AppSetup, QtsOwnTextsReadInJapaneseWhateverTheLocale) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  ASSERT_TRUE(SetUpApplication(*qApp)) << "qtbase_ja not found (package qt6-translations-l10n)";

  // A text box's context menu, and a standard button.
  QLineEdit edit;
  const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  ASSERT_FALSE(menu->actions().isEmpty());
  EXPECT_TRUE(menu->actions().front()->text().startsWith(QString::fromUtf8("元に戻す")))
      << menu->actions().front()->text().toStdString();
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
            QString::fromUtf8("キャンセル"));

  EXPECT_EQ(QGuiApplication::desktopFileName(), QString::fromLatin1(kDesktopFileName));
  EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral(RIREZUR2_VERSION));

  // Back to Qt's own English, for the tests that run after this one in the same process.
  delete qApp->findChild<QTranslator*>();
  QLocale::setDefault(before);
}

// The window icon is the turtle drawn on nothing, as in the icon theme, not a square of the board.
TEST(AppSetup, TheWindowIconIsTheTurtleAlone) {
  ASSERT_TRUE(QFile::exists(QStringLiteral(":/pictures/rirezur2.svg")));
  const QImage icon = WindowIcon().pixmap(64, 64).toImage();
  ASSERT_EQ(icon.size(), QSize(64, 64));
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(icon.pixel(32, 32)), 255);
}

}  // namespace
}  // namespace rirezur2
