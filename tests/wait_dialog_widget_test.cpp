// The host's waiting as real widgets, offscreen: work on a thread of its own, the progress dialog
// that shows after half a second with its キャンセル, and a fault of the work.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "ui/wait_dialog.h"

namespace rirezur2 {
namespace {

TEST(WaitWidget, QuickWorkShowsNoDialog) {
  bool sawDialog = false;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    sawDialog = sawDialog || qApp->findChild<QProgressDialog*>() != nullptr ||
                QApplication::activeModalWidget() != nullptr;
  });
  look.start(1);
  std::thread::id worker;
  EXPECT_TRUE(RunWithProgress(
      nullptr, [&](const std::atomic<bool>&) { worker = std::this_thread::get_id(); }));
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_FALSE(sawDialog);
}

TEST(WaitWidget, CancelStopsTheWorkAfterTheDialogShows) {
  QElapsedTimer clock;
  qint64 shownAfter = -1;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || shownAfter >= 0) return;
    EXPECT_EQ(dialog->objectName(), "WaitDialog");
    shownAfter = clock.elapsed();
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("Command1"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "キャンセル");
    cancel->click();
  });
  look.start(5);
  bool stopped = false;
  clock.start();
  const bool finished = RunWithProgress(nullptr, [&](const std::atomic<bool>& cancel) {
    // Ten seconds at most, unless cancelled.
    for (int i = 0; i < 1000 && !cancel; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stopped = cancel;
  });
  EXPECT_FALSE(finished);
  EXPECT_TRUE(stopped);
  EXPECT_GE(shownAfter, kWaitBeforeProgress.count());
}

TEST(WaitWidget, AFaultOfTheWorkReachesTheCaller) {
  EXPECT_THROW(
      RunWithProgress(nullptr, [](const std::atomic<bool>&) { throw std::runtime_error("fault"); }),
      std::runtime_error);
}

}  // namespace
}  // namespace rirezur2
