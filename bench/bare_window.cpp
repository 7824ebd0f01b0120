// The yardstick of the game's start-up (scripts/startup-bench.sh): a bare Qt Widgets main window
// with a menu bar, of the game's size, shown at once.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("bare window"));
  QMenu* menu = window.menuBar()->addMenu(QStringLiteral("Menu"));
  menu->addAction(QStringLiteral("Quit"), &app, &QApplication::quit);
  auto* client = new QWidget(&window);
  client->setFixedSize(1016, 712);
  window.setCentralWidget(client);
  window.show();
  return QApplication::exec();
}
