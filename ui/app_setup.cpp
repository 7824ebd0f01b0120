/*
 * Names the application to the desktop and puts Qt's own texts into Japanese.
 */
#include "ui/app_setup.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace rirezur2 {

bool SetUpApplication(QApplication& app) {
  QApplication::setApplicationName(QStringLiteral("RIREZUR2"));
  QApplication::setApplicationVersion(QStringLiteral(RIREZUR2_VERSION));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
  // The application is its parent and frees it, since installTranslator takes no ownership; only a
  // failed load deletes it here.
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QApplication::installTranslator(translator);
}

}  // namespace rirezur2
