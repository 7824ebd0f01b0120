#pragma once

// The wait's progress dialog is a top-level window of its own, not a modal one (so that the main
// window still hears a close): tests find it among the top-level widgets.

#include <QApplication>
#include <QProgressDialog>
#include <QWidget>

namespace rirezur2::testing {

// The progress dialog while it shows, else nullptr.
inline QProgressDialog* ShownWaitDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QProgressDialog*>(widget);
    if (dialog != nullptr && dialog->objectName() == "WaitDialog" && dialog->isVisible())
      return dialog;
  }
  return nullptr;
}

}  // namespace rirezur2::testing
