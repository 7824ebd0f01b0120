// The host's waiting as real widgets, offscreen: work on a thread of its own, the progress dialog
// that shows after half a second with its キャンセル, the player's input dropped meanwhile, a close
// of the window, a fault of the work and a thread that cannot start.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/host.h"
#include "tests/shown_wait_dialog.h"
#include "tests/test_support.h"
#include "ui/wait_dialog.h"

namespace rirezur2 {
namespace {

using std::chrono::milliseconds;

// Work that runs until cancelled, ten seconds at most; tells whether it saw the cancel.
std::function<void(const std::atomic<bool>&)> UntilCancelled(bool& stopped) {
  return [&stopped](const std::atomic<bool>& cancel) {
    for (int i = 0; i < 1000 && !cancel; ++i) std::this_thread::sleep_for(milliseconds(10));
    stopped = cancel;
  };
}

using testing::ShownWaitDialog;

TEST(WaitWidget, QuickWorkShowsNoDialog) {
  bool sawDialog = false;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] { sawDialog = sawDialog || ShownWaitDialog(); });
  look.start(1);
  std::thread::id worker;
  EXPECT_EQ(RunWithProgress(nullptr,
                            [&](const std::atomic<bool>&) { worker = std::this_thread::get_id(); }),
            WaitEnd::Finished);
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_FALSE(sawDialog);
}

// The dialog names what the player waits for; each is cancelled the moment it shows.
TEST(WaitWidget, TheDialogNamesWhatIsWaitedFor) {
  const struct {
    WaitFor what;
    const char* caption;
    const char* text;
  } cases[] = {
      {WaitFor::Hint, "ヒント", "最善の手を調べています…"},
      {WaitFor::Check, "調べる", "この面の最善の解き方を調べています…"},
      {WaitFor::NewStage, "新しい面", "新しい面を作っています…"},
      {WaitFor::Paste, "コードから面を追加", "この面の最善の解き方を調べています…"},
  };
  for (const auto& c : cases) {
    QString caption, text;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      QProgressDialog* dialog = ShownWaitDialog();
      if (dialog == nullptr || !caption.isEmpty()) return;
      caption = dialog->windowTitle();
      text = dialog->labelText();
      QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Command1")),
                        Qt::LeftButton);
    });
    look.start(5);
    bool stopped = false;
    EXPECT_EQ(RunWithProgress(nullptr, UntilCancelled(stopped), c.what), WaitEnd::Cancelled);
    EXPECT_EQ(caption.toStdString(), c.caption);
    EXPECT_EQ(text.toStdString(), c.text);
  }
}

// A status under the text follows the work while the dialog shows: here a count the work raises.
TEST(WaitWidget, TheStatusLineFollowsTheWork) {
  std::atomic<int> done{0};
  std::vector<std::string> seen;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    QProgressDialog* dialog = ShownWaitDialog();
    if (dialog == nullptr || seen.size() >= 3) return;
    const std::string text = dialog->labelText().toStdString();
    if (seen.empty() || seen.back() != text) seen.push_back(text);
    if (seen.size() == 3)
      QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Command1")),
                        Qt::LeftButton);
  });
  look.start(5);
  const auto work = [&done](const std::atomic<bool>& cancel) {
    for (int i = 0; i < 1000 && !cancel; ++i) {
      std::this_thread::sleep_for(milliseconds(10));
      done = i / 10;
    }
  };
  EXPECT_EQ(RunWithProgress(nullptr, work, WaitFor::NewStage,
                            [&done] { return std::to_string(done.load()) + " done"; }),
            WaitEnd::Cancelled);
  ASSERT_EQ(seen.size(), 3u);
  int before = -1;
  for (const std::string& text : seen) {
    const std::string first = "新しい面を作っています…\n";
    ASSERT_EQ(text.substr(0, first.size()), first);
    const int count = std::stoi(text.substr(first.size()));
    EXPECT_GT(count, before);
    EXPECT_EQ(text.substr(text.size() - 5), " done");
    before = count;
  }
}

TEST(WaitWidget, CancelStopsTheWorkAfterTheDialogShows) {
  QElapsedTimer clock;
  qint64 shownAfter = -1;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    QProgressDialog* dialog = ShownWaitDialog();
    if (dialog == nullptr || shownAfter >= 0) return;
    shownAfter = clock.elapsed();
    EXPECT_EQ(dialog->windowTitle(), "ヒント");
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("Command1"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "キャンセル");
    QTest::mouseClick(cancel, Qt::LeftButton);
  });
  look.start(5);
  bool stopped = false;
  clock.start();
  EXPECT_EQ(RunWithProgress(nullptr, UntilCancelled(stopped)), WaitEnd::Cancelled);
  EXPECT_TRUE(stopped);
  EXPECT_GE(shownAfter, kWaitBeforeProgress.count());
  EXPECT_EQ(ShownWaitDialog(), nullptr);
}

// A wait of steps: one dialog for all of them, shown half a second after the wait began (not after
// each step began), counting the steps done and up between them; its キャンセル stops the step
// under way, and no later step runs.
TEST(WaitWidget, AWaitOfStepsCountsThemInOneDialogAndItsCancelStopsTheRest) {
  QElapsedTimer clock;
  std::vector<QProgressDialog*> seen;
  std::vector<QString> texts;
  qint64 shownAfter = -1;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    QProgressDialog* dialog = ShownWaitDialog();
    if (dialog == nullptr) return;
    if (shownAfter < 0) shownAfter = clock.elapsed();
    if (seen.empty() || seen.back() != dialog) seen.push_back(dialog);
    if (texts.empty() || texts.back() != dialog->labelText()) texts.push_back(dialog->labelText());
  });
  look.start(5);
  clock.start();
  StepsWait wait(nullptr, WaitFor::Import, 5);
  int ran = 0;
  for (int i = 0; i < 3; ++i) {
    wait.SetDone(i);
    // Each step alone is shorter than the wait before the dialog.
    EXPECT_EQ(wait.Run([&](const std::atomic<bool>&) {
      ++ran;
      std::this_thread::sleep_for(milliseconds(300));
    }),
              WaitEnd::Finished);
    QApplication::processEvents();
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen.front()->windowTitle(), "面を読み込む");
  EXPECT_EQ(seen.front()->maximum(), 5);
  EXPECT_GE(shownAfter, kWaitBeforeProgress.count());
  EXPECT_EQ(texts.back(), "読み込んだ面を調べています…\n2 / 5");
  EXPECT_EQ(seen.front()->value(), 2);

  wait.SetDone(3);
  bool stopped = false;
  QTimer::singleShot(100, [&] {
    QTest::mouseClick(ShownWaitDialog()->findChild<QPushButton*>(QStringLiteral("Command1")),
                      Qt::LeftButton);
  });
  EXPECT_EQ(wait.Run(UntilCancelled(stopped)), WaitEnd::Cancelled);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(wait.Run([&](const std::atomic<bool>&) { ++ran; }), WaitEnd::Cancelled);
  EXPECT_EQ(ran, 3);
  EXPECT_EQ(ShownWaitDialog(), nullptr);
}

// Keys and clicks on the window while the work runs, before the dialog shows and after: none
// reaches the window, then or later; the dialog's own button still answers.
TEST(WaitWidget, InputToTheWindowDuringTheWaitIsDropped) {
  QWidget window;
  auto* button = new QPushButton(QStringLiteral("OK"), &window);
  button->setDefault(true);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  button->setFocus();
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  const auto press = [&] {
    QTest::keyClick(window.windowHandle(), Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      button->geometry().center());
  };
  QTimer::singleShot(50, press);
  QTimer::singleShot(static_cast<int>(kWaitBeforeProgress.count()) + 100, [&] {
    press();
    if (QProgressDialog* dialog = ShownWaitDialog())
      QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Command1")),
                        Qt::LeftButton);
  });
  bool stopped = false;
  EXPECT_EQ(RunWithProgress(&window, UntilCancelled(stopped)), WaitEnd::Cancelled);
  EXPECT_TRUE(stopped);
  QApplication::processEvents();
  EXPECT_EQ(clicks, 0);
  // Afterwards the window takes input again.
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

// A close of the window, before the dialog shows or while it is up, stops the work; the window
// stays open for the caller to end the program.
TEST(WaitWidget, ClosingTheWindowStopsTheWorkAndIsReported) {
  for (const int closeAfter : {50, static_cast<int>(kWaitBeforeProgress.count()) + 100}) {
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTimer::singleShot(closeAfter, [&] { window.windowHandle()->close(); });
    bool stopped = false;
    EXPECT_EQ(RunWithProgress(&window, UntilCancelled(stopped)), WaitEnd::Closed) << closeAfter;
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(ShownWaitDialog(), nullptr);
  }
}

// Whatever the work throws reaches the caller as WorkFailed, after the work's thread has ended,
// also once the dialog is up.
TEST(WaitWidget, AnyFaultOfTheWorkReachesTheCallerAsWorkFailed) {
  struct Case {
    const char* name;
    std::function<void()> fault;
    const char* what;
  };
  const Case cases[] = {
      {"logic_error", [] { throw std::logic_error("no way back"); }, "no way back"},
      {"system_error",
       [] {
         throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
       },
       ""},
      {"bad_alloc", [] { throw std::bad_alloc(); }, "bad_alloc"},
      {"out_of_range", [] { throw std::out_of_range("index 7 outside 0..6"); }, "index 7"},
      {"not a std::exception", [] { throw 42; }, ""},
  };
  for (const Case& c : cases) {
    try {
      RunWithProgress(nullptr, [&](const std::atomic<bool>&) { c.fault(); });
      ADD_FAILURE() << c.name << ": no throw";
    } catch (const WorkFailed& failed) {
      EXPECT_NE(std::string(failed.what()).find(c.what), std::string::npos)
          << c.name << ": " << failed.what();
    }
  }
  bool sawDialog = false;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] { sawDialog = sawDialog || ShownWaitDialog(); });
  look.start(5);
  EXPECT_THROW(
      RunWithProgress(nullptr,
                      [](const std::atomic<bool>&) {
                        std::this_thread::sleep_for(kWaitBeforeProgress + milliseconds(100));
                        throw std::bad_alloc();
                      }),
      WorkFailed);
  EXPECT_TRUE(sawDialog);
  EXPECT_EQ(ShownWaitDialog(), nullptr);
}

// Under an address-space limit that leaves no room for a thread's stack the thread cannot start:
// the caller hears so at once, and the work never ran. The C library keeps the stacks of threads
// that have ended for new ones; threads that wait meanwhile hold every such stack, so that the
// work's thread needs a new one.
TEST(WaitWidget, AThreadThatCannotStartFailsAtOnce) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer maps memory of its own that a limit would refuse";
#else
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
  std::atomic<bool> release{false};
  std::vector<std::thread> holders;
  for (int i = 0; i < 64; ++i) {
    holders.emplace_back([&release] {
      while (!release) std::this_thread::sleep_for(milliseconds(1));
    });
  }
  rlimit tight = before;
  tight.rlim_cur = testing::AddressSpaceInUse() + (std::uint64_t{1} << 20);
  bool ran = false;
  bool failed = false;
  QElapsedTimer clock;
  clock.start();
  if (before.rlim_cur == RLIM_INFINITY || tight.rlim_cur < before.rlim_cur) {
    EXPECT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    try {
      RunWithProgress(nullptr, [&](const std::atomic<bool>&) { ran = true; });
    } catch (const WorkFailed&) {
      failed = true;
    }
    setrlimit(RLIMIT_AS, &before);
  }
  release = true;
  for (std::thread& holder : holders) holder.join();
  EXPECT_TRUE(failed);
  EXPECT_FALSE(ran);
  EXPECT_LT(clock.elapsed(), kWaitBeforeProgress.count());
#endif
}

}  // namespace
}  // namespace rirezur2
