/*
 * Sets up and parses a tool's command line, and turns faults into an exit status for main to
 * return. SetUpToolParser must run first: it stores the name that messages read back and adds the
 * options that ParseToolCommandLine queries.
 */
#include "tools/command_line.h"

#include <cstdio>
#include <iostream>

namespace rirezur2::tools {

namespace {

std::string ToolName() {
  return QCoreApplication::applicationName().toStdString();
}

}  // namespace

void SetUpToolParser(QCommandLineParser& parser, const char* tool, const char* description) {
  QCoreApplication::setApplicationName(QString::fromLatin1(tool));
  QCoreApplication::setApplicationVersion(QStringLiteral(RIREZUR2_VERSION));
  parser.setApplicationDescription(QString::fromUtf8(description));
  parser.addHelpOption();
  parser.addVersionOption();
}

std::optional<int> ParseToolCommandLine(QCommandLineParser& parser) {
  // parse() returns on a fault where process() would exit by itself with status 1. An unknown
  // option is a fault even beside --help.
  if (!parser.parse(QCoreApplication::arguments())) {
    return UsageFault(parser.errorText().toStdString());
  }
  if (parser.isSet(QStringLiteral("help"))) {
    std::cout << parser.helpText().toStdString() << std::flush;
    return 0;
  }
  if (parser.isSet(QStringLiteral("version"))) {
    std::cout << ToolName() << " " << RIREZUR2_VERSION << "\n" << std::flush;
    return 0;
  }
  return std::nullopt;
}

int UsageFault(const std::string& problem) {
  std::cerr << ToolName() << ": " << problem << "\n"
            << "Try '" << ToolName() << " --help' for more information.\n";
  return kUsageStatus;
}

std::optional<std::uint64_t> WholeNumber(const QString& text, std::uint64_t max) {
  // Nineteen digits, leading zeros included, stay below 2^64, so the conversion cannot overflow.
  if (text.isEmpty() || text.size() > 19) return std::nullopt;
  for (const QChar c : text) {
    // toULongLong alone would accept "+5" or " 5".
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  }
  bool ok = false;
  const qulonglong value = text.toULongLong(&ok);
  if (!ok || value > max) return std::nullopt;
  return value;
}

}  // namespace rirezur2::tools
