/*
 * Turns a position in play into the text of its file and back, and loads, saves or removes that
 * file in a folder the caller names. Reading goes through one chain of range-checked numbers, in
 * the same order as the formatter writes them, so a change to one side needs the same change to
 * the other. The folder comes from the environment, and an empty folder name stands for none:
 * loading then finds nothing, saving fails and removing does nothing.
 */
#include "storage/resume_file.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "storage/data_files.h"
#include "storage/data_folder.h"
#include "storage/value_reader.h"

namespace rirezur2 {

namespace {

constexpr std::int32_t kLayoutVersion = 1;
constexpr const char* kCrLf = "\r\n";

// An empty path counts as relative, so an unset variable passed on as "" is treated like a
// relative one.
bool IsAbsolute(std::string_view path) {
  return !path.empty() && path.front() == '/';
}

// Reads numbers one after another, each within a range; the first that fails gives the fault.
class Numbers {
 public:
  explicit Numbers(std::string_view bytes) : reader_(bytes) {}
  bool Read(std::int32_t& value, std::int32_t low, std::int32_t high, const char* what) {
    // The first fault sticks: later reads take nothing more from the bytes, so a caller may make
    // several reads in a row and look at the fault once at the end.
    if (fault_) return false;
    if (reader_.ReadNumber(value) != ReadStatus::Ok) {
      fault_ = "line " + std::to_string(reader_.Line()) + ": no number for " + what;
      return false;
    }
    if (value < low || value > high) {
      fault_ = "line " + std::to_string(reader_.Line()) + ": " + what + " " +
               std::to_string(value) + " outside " + std::to_string(low) + ".." +
               std::to_string(high);
      return false;
    }
    return true;
  }
  // Blanks and empty lines after the last value are accepted, since the reader skips them before
  // it reports the end; anything else there is a fault, number or not.
  bool AtEnd() {
    std::int32_t value = 0;
    if (fault_) return false;
    if (reader_.ReadNumber(value) == ReadStatus::EndOfFile) return true;
    fault_ = "line " + std::to_string(reader_.Line()) + ": more after the position";
    return false;
  }
  const std::optional<std::string>& Fault() const { return fault_; }

 private:
  ValueReader reader_;
  std::optional<std::string> fault_;
};

bool ReadJumps(Numbers& in, int most, std::vector<Jump>& jumps) {
  std::int32_t count = 0;
  if (!in.Read(count, 0, most, "the number of jumps")) return false;
  // The count has passed its range check by now, so a huge number in the file cannot ask for a
  // huge allocation.
  jumps.assign(static_cast<std::size_t>(count), Jump{});
  for (Jump& jump : jumps) {
    std::int32_t from = 0, to = 0;
    if (!in.Read(from, 0, kCellCount - 1, "a jump's square") ||
        !in.Read(to, 0, kCellCount - 1, "a jump's square"))
      return false;
    jump = Jump{from, to};
  }
  return true;
}

void FormatJumps(std::string& out, const std::vector<Jump>& jumps) {
  out += std::to_string(jumps.size()) + kCrLf;
  for (const Jump& jump : jumps)
    out += std::to_string(jump.from) + "," + std::to_string(jump.to) + kCrLf;
}

}  // namespace

std::optional<std::string> ReadResumeFile(std::string_view bytes, ResumePosition& position) {
  Numbers in(bytes);
  ResumePosition read;
  std::int32_t version = 0;
  // Low and high are the same, so any other version is refused.
  in.Read(version, kLayoutVersion, kLayoutVersion, "the version");
  in.Read(read.mode, kNormalMode, kVariantMode, "the mode");
  in.Read(read.slot, FirstSlot(read.mode), FirstSlot(read.mode) + MaxStages(read.mode) - 1,
          "the slot");
  for (std::int32_t& code : read.stage) in.Read(code, CellNone, CellShellUp, "a cell code");
  if (!in.Fault() && ReadJumps(in, kMaxLineJumps, read.jumps))
    ReadJumps(in, kMaxLineJumps - static_cast<int>(read.jumps.size()), read.redo);
  // False also after an earlier fault, so this one test covers every read above. The caller's
  // position is assigned only after it, and stays untouched when the bytes are refused.
  if (!in.AtEnd()) return in.Fault();
  position = std::move(read);
  return std::nullopt;
}

std::string FormatResumeFile(const ResumePosition& position) {
  std::string out = std::to_string(kLayoutVersion) + kCrLf;
  out += std::to_string(position.mode) + "," + std::to_string(position.slot) + kCrLf;
  for (int y = 0; y < kBoardSize; ++y) {
    for (int x = 0; x < kBoardSize; ++x) {
      if (x > 0) out += ",";
      // Row by row: with six columns, y = 1 and x = 2 give index 8.
      out += std::to_string(position.stage[static_cast<std::size_t>(y * kBoardSize + x)]);
    }
    out += kCrLf;
  }
  FormatJumps(out, position.jumps);
  FormatJumps(out, position.redo);
  return out;
}

std::string UserStateFolder(std::string_view xdgStateHome, std::string_view home) {
  if (IsAbsolute(xdgStateHome)) return std::string(xdgStateHome) + "/rirezur2";
  if (IsAbsolute(home)) {
    std::string folder(home);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // The loop above keeps the last character, so a home of "/" is still "/" here; emptied, it
    // gives "/.local/state/rirezur2" without a doubled slash.
    if (folder == "/") folder.clear();
    return folder + "/.local/state/rirezur2";
  }
  return {};
}

std::string UserStateFolder() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  const char* homeVariable = std::getenv("HOME");
  std::string home = homeVariable != nullptr ? homeVariable : "";
  if (!IsAbsolute(home)) home = AccountHome();
  return UserStateFolder(xdg != nullptr ? xdg : "", home);
}

std::optional<ResumePosition> LoadResumePosition(const std::string& folder) {
  // Without this test an empty folder would turn the path into a file in the root directory.
  if (folder.empty()) return std::nullopt;
  const std::optional<std::string> bytes = ReadWholeFile(folder + "/" + kResumeFileName);
  if (!bytes) return std::nullopt;
  ResumePosition position;
  // A returned text is a fault, so true here means the bytes were refused.
  if (ReadResumeFile(*bytes, position)) return std::nullopt;
  return position;
}

bool SaveResumePosition(const std::string& folder, const ResumePosition& position) {
  if (folder.empty()) return false;
  std::error_code error;
  // The error is not looked at: if the folder could not be made, the write below fails and its
  // result tells the caller.
  std::filesystem::create_directories(folder, error);
  return ReplaceFileAtomically(folder + "/" + kResumeFileName, FormatResumeFile(position));
}

void RemoveResumePosition(const std::string& folder) {
  if (folder.empty()) return;
  std::error_code error;
  std::filesystem::remove(folder + "/" + kResumeFileName, error);
}

}  // namespace rirezur2
