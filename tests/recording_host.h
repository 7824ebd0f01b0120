#pragma once

// A host for tests: answers every box at once and keeps what the game asked for, in order.

#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/form1_state.h"
#include "core/host.h"

namespace rirezur2::testing {

struct HostEvent {
  enum Kind { Message, Beep, Dialog, Quit, Wait, File, Choice } kind;
  std::string text;   // Message: the text
  std::string title;  // Message: the title
  rirezur2::Dialog dialog = rirezur2::Dialog::Form2;
  int exitStatus = 0;
  // What the window showed when a message box or dialog opened.
  Form1State windowThen;
  // Message: the part of the window it was placed over; all zero for a box placed as any.
  Place area;
  // Wait: what for.
  rirezur2::WaitFor waitFor = rirezur2::WaitFor::Hint;
  // Dialog Form7: the level it opened on.
  int checkedLevel = 0;
  // File: the question; Choice: the choices offered (its title and text are above).
  rirezur2::FileQuestion file{};
  std::vector<std::string> choices{};
};

class RecordingHost : public Host {
 public:
  // The window whose state is kept with each box (optional).
  const Form1State* window = nullptr;
  // What the player does in a dialog before closing it with OK (optional).
  std::function<void(rirezur2::Dialog)> onDialog;
  // When set, what the player does in a dialog, returning true for OK and false for leaving it
  // without a choice; takes the place of onDialog.
  std::function<bool(rirezur2::Dialog)> answerDialog;
  // When set, what the player answers in Form7, given the level it opened on: the level checked
  // at its OK, or nothing for leaving it. Without it, OK on the level it opened on.
  std::function<std::optional<int>(int checkedLevel)> answerForm7;
  // When set, the player cancels every wait at once: the work runs with its cancel flag already
  // set, and the wait reports the cancel.
  bool cancelWaits = false;
  // When not negative, the player cancels the wait of this number, counted from 0 over the waits
  // of the test (a step of WaitForEach is one wait).
  int cancelWaitAt = -1;
  // The clipboard's text; what the player answers in a file dialog (nothing for leaving it) and
  // in a box of choices (the index, or nothing for キャンセル).
  std::string clipboard;
  std::optional<std::string> answerFile;
  std::function<std::optional<int>(const std::vector<std::string>& choices)> answerChoice;

  std::vector<HostEvent> events;

  void MessageBox(const std::string& text, const std::string& title) override {
    events.push_back({HostEvent::Message, text, title, {}, 0, Snapshot(), {}});
  }
  void MessageBoxOver(const std::string& text, const std::string& title,
                      const Place& area) override {
    events.push_back({HostEvent::Message, text, title, {}, 0, Snapshot(), area});
  }
  void Beep() override { events.push_back({HostEvent::Beep, {}, {}, {}, 0, {}, {}}); }
  bool ShowDialog(rirezur2::Dialog dialog) override {
    events.push_back({HostEvent::Dialog, {}, {}, dialog, 0, Snapshot(), {}});
    if (answerDialog) return answerDialog(dialog);
    if (onDialog) onDialog(dialog);
    return true;
  }
  std::optional<int> ShowForm7(int checkedLevel) override {
    HostEvent event{HostEvent::Dialog, {}, {}, rirezur2::Dialog::Form7, 0, Snapshot(), {}};
    event.checkedLevel = checkedLevel;
    events.push_back(event);
    if (answerForm7) return answerForm7(checkedLevel);
    return checkedLevel;
  }
  // The work runs at once on the caller's thread; what it throws comes out as WorkFailed, as
  // from every host.
  bool Wait(WaitFor what,
            const std::function<void(const std::atomic<bool>& cancel)>& work) override {
    const bool cancelled = cancelWaits || Count(HostEvent::Wait) == cancelWaitAt;
    events.push_back({HostEvent::Wait, {}, {}, {}, 0, Snapshot(), {}, what});
    const std::atomic<bool> cancel{cancelled};
    try {
      work(cancel);
    } catch (const std::exception& fault) {
      throw WorkFailed(fault.what());
    } catch (...) {
      throw WorkFailed("not a std::exception");
    }
    return !cancelled;
  }
  // As Wait; the status the work left is the wait's text.
  bool WaitWithStatus(WaitFor what,
                      const std::function<void(const std::atomic<bool>& cancel)>& work,
                      const std::function<std::string()>& status) override {
    const bool finished = Wait(what, work);
    for (auto e = events.rbegin(); e != events.rend(); ++e) {
      if (e->kind != HostEvent::Wait) continue;
      e->text = status ? status() : "";
      break;
    }
    return finished;
  }
  void Quit(int exitStatus) override {
    events.push_back({HostEvent::Quit, {}, {}, {}, exitStatus, {}, {}});
  }

  std::string ClipboardText() override { return clipboard; }
  void SetClipboardText(const std::string& text) override { clipboard = text; }
  std::optional<std::string> AskFile(const FileQuestion& question) override {
    HostEvent event{HostEvent::File, {}, question.title, {}, 0, Snapshot(), {}};
    event.file = question;
    events.push_back(event);
    return answerFile;
  }
  std::optional<int> AskChoice(const std::string& title, const std::string& text,
                               const std::vector<std::string>& choices) override {
    HostEvent event{HostEvent::Choice, text, title, {}, 0, Snapshot(), {}};
    event.choices = choices;
    events.push_back(event);
    if (answerChoice) return answerChoice(choices);
    return 0;
  }

  int Count(HostEvent::Kind kind) const {
    int n = 0;
    for (const HostEvent& e : events) n += e.kind == kind ? 1 : 0;
    return n;
  }
  // What each wait was for, in order.
  std::vector<rirezur2::WaitFor> Waits() const {
    std::vector<rirezur2::WaitFor> waits;
    for (const HostEvent& e : events)
      if (e.kind == HostEvent::Wait) waits.push_back(e.waitFor);
    return waits;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const HostEvent& e : events) {
      if (e.kind == HostEvent::Message) texts.push_back(e.text);
    }
    return texts;
  }
  void Clear() { events.clear(); }

 private:
  Form1State Snapshot() const { return window != nullptr ? *window : Form1State{}; }
};

}  // namespace rirezur2::testing
