/*
 * Options go through QSettings, the position through the resume-file functions on the state
 * folder. The two are independent here: saving a position does not look at the resume option, so
 * that choice is the caller's.
 */
#include "ui/between_runs.h"

#include <QSettings>

#include "storage/resume_file.h"

namespace rirezur2 {

namespace {

const char* const kResumeKey = "play/resume";
const char* const kLandingsKey = "play/landings";

}  // namespace

PlayOptions SettingsAndStateFolder::LoadOptions() {
  // Organisation and application names must match those in SaveOptions, or the saved values are
  // not found.
  const QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral("rirezur2"), QStringLiteral("rirezur2"));
  PlayOptions options;
  // A key never written reads as false, the default in PlayOptions.
  options.resume = settings.value(QString::fromLatin1(kResumeKey), false).toBool();
  options.landings = settings.value(QString::fromLatin1(kLandingsKey), false).toBool();
  return options;
}

void SettingsAndStateFolder::SaveOptions(const PlayOptions& options) {
  QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("rirezur2"),
                     QStringLiteral("rirezur2"));
  settings.setValue(QString::fromLatin1(kResumeKey), options.resume);
  settings.setValue(QString::fromLatin1(kLandingsKey), options.landings);
}

std::optional<ResumePosition> SettingsAndStateFolder::LoadPosition() {
  return LoadResumePosition(stateFolder_);
}

void SettingsAndStateFolder::SavePosition(const std::optional<ResumePosition>& position) {
  // Without a position, the earlier one is removed so that the next run does not resume it.
  if (position) {
    SaveResumePosition(stateFolder_, *position);
  } else {
    RemoveResumePosition(stateFolder_);
  }
}

}  // namespace rirezur2
