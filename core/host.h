#pragma once

// What leaves the game logic or blocks it: message boxes, the beep, modal dialogs and the end of
// the program. The Qt window implements it; tests use a recorder that answers at once.

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/form1_state.h"

namespace rirezur2 {

// The modal dialogs, by the names of the window's design.
enum class Dialog {
  Form2,  // パズル面選択: the number of the stage to play, typed in
  Form3,  // モード変更: the normal or the variant mode
  Form4,  // ルールの説明: the rules, with their pictures
  Form5,  // 駒の変更: turtles or black and white discs
  Form6,  // 面の一覧: the stage list, to choose a stage from
  Form7,  // 新しい面: the star level of a stage to make, shown by Host::ShowForm7
};

// Thrown by EndProgram after the host has been told to quit, so that nothing more of the handler
// runs (no further file is written after a failed save, for instance). The window's event
// dispatch catches it; it never crosses the event loop.
struct ProgramEnded {};

// Thrown by Host::Wait when the work failed: it threw (whatever it threw), or it could not be
// started at all. The work has stopped by then. what() says what failed, in the words of the
// fault; the caller gives the player its own message and play goes on.
class WorkFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a wait away from the window's thread is for.
enum class WaitFor {
  Hint,          // ヒント: the best way on from the board
  Check,         // 調べる: the editor's stage proved
  NewStage,      // 新しい面を作る: a stage made
  Paste,         // コードから面を追加: the pasted stage proved
  Import,        // 面を読み込む: the stages of a file proved, one after the other
  BestSolution,  // 最善の解答を再生: a best line of the stage from its start, to replay
};

// A file that the player names in a file dialog.
struct FileQuestion {
  std::string title;  // the dialog's caption
  // A file to write, whose name the player may type (an existing file is replaced only once the
  // player has agreed); else an existing file to read.
  bool forSaving = false;
  std::string suggestedName;  // for saving: the name the dialog offers
};

class Host {
 public:
  virtual ~Host() = default;
  // A modal box with an OK button only and no icon; returns when the player has closed it.
  virtual void MessageBox(const std::string& text, const std::string& title) = 0;
  // The same box, placed over `area` of Form1's client area where it fits and always inside the
  // window, so that the rest of the window stays in sight. A host without places shows it as any.
  virtual void MessageBoxOver(const std::string& text, const std::string& title,
                              const Place& area) {
    (void)area;
    MessageBox(text, title);
  }
  virtual void Beep() = 0;
  // Shows the dialog (Form2..Form6) modally; returns after it has closed: true when the player
  // closed it with its OK, false when the dialog was left otherwise (キャンセル, Escape, its close
  // button).
  virtual bool ShowDialog(Dialog dialog) = 0;
  // Shows Form7 modally with the level `checkedLevel` (1..5, or 6 for ★★★★★（達人）) checked;
  // returns after it has closed: the level checked at its OK, nothing when the dialog was left
  // otherwise.
  virtual std::optional<int> ShowForm7(int checkedLevel) = 0;
  // Runs `work` to its end away from the window's thread, so that the window keeps drawing, and
  // returns when it has ended. If it takes longer than half a second, a small dialog offers
  // キャンセル, which sets the flag that `work` watches. Returns false when the player cancelled.
  // The player's input meanwhile is dropped. Throws WorkFailed when the work failed. When the
  // player closes the window meanwhile, the flag is set too, and once the work has stopped the
  // program ends as by the quit command (Quit(0), then ProgramEnded is thrown).
  // `what` is what the player waits for, which the small dialog names.
  virtual bool Wait(WaitFor what,
                    const std::function<void(const std::atomic<bool>& cancel)>& work) = 0;
  // Runs work(i) for i = 0..count-1, one after the other, each away from the window's thread as
  // Wait runs its work, and after each one after(i) on the window's thread, before the next work
  // starts: after() may change the kept data and save it, and the next work sees what it left.
  // One progress dialog counts the steps for all of them. Returns false when the player cancelled
  // (after() then does not run for the step cancelled, nor any step after it). Throws WorkFailed
  // as Wait does; what after() throws comes out as it is. A close of the window ends the program
  // as in Wait, once the work under way has stopped.
  virtual bool WaitForEach(WaitFor what, int count,
                           const std::function<void(int, const std::atomic<bool>& cancel)>& work,
                           const std::function<void(int)>& after) {
    for (int i = 0; i < count; ++i) {
      if (!Wait(what, [&](const std::atomic<bool>& cancel) { work(i, cancel); })) return false;
      after(i);
    }
    return true;
  }
  // Wait, with a line under the small dialog's text that says how far the work has got: `status`,
  // asked on the window's thread when the dialog shows and a few times a second after. A host
  // without that dialog waits as Wait does.
  virtual bool WaitWithStatus(WaitFor what,
                              const std::function<void(const std::atomic<bool>& cancel)>& work,
                              const std::function<std::string()>& status) {
    (void)status;
    return Wait(what, work);
  }
  // Asks for the program to end with the given exit status; the caller then throws ProgramEnded.
  virtual void Quit(int exitStatus) = 0;

  // The text on the system's clipboard, in UTF-8 (empty when it holds none), and text put there.
  virtual std::string ClipboardText() = 0;
  virtual void SetClipboardText(const std::string& text) = 0;
  // The full path of the file the player chose in a modal file dialog; nothing when the player
  // left the dialog without one.
  virtual std::optional<std::string> AskFile(const FileQuestion& question) = 0;
  // A modal box with `text` and a button for each of `choices`, in their order, the first the
  // default, and キャンセル: the index of the choice; nothing for キャンセル, Escape or its close.
  virtual std::optional<int> AskChoice(const std::string& title, const std::string& text,
                                       const std::vector<std::string>& choices) = 0;
};

// The title of message boxes that give none of their own.
inline constexpr const char* kProgramTitle = "RIREZUR2";
// Joins the two lines of a message box: CR LF, CR LF.
inline std::string TwoLines(const std::string& first, const std::string& second) {
  return first + "\r\n\r\n" + second;
}

// The message of a fault that nothing else caught, shown before the program ends: what failed, in
// the words of the fault.
inline std::string UnexpectedFaultMessage(const std::string& what) {
  return TwoLines("処理を続けられなくなりました：" + what,
                  std::string(kProgramTitle) + " を終了します");
}

// Ends the program at once: 0 for the quit command, 1 after a file fault.
[[noreturn]] inline void EndProgram(Host& host, int exitStatus) {
  host.Quit(exitStatus);
  throw ProgramEnded{};
}

}  // namespace rirezur2
