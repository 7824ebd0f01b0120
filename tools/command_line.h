#pragma once

// The command line of the two tools, through QCommandLineParser: -h/--help on stdout with status
// 0, --version, an option's value after "=" or as the next argument, and every fault on stderr
// with status 2 and a pointer to --help.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace rirezur2::tools {

// The status with which a bad command line ends a tool.
inline constexpr int kUsageStatus = 2;

// Sets the application's name and version, the tool's description and the help and version
// options. `app` must live while the parser is used.
void SetUpToolParser(QCommandLineParser& parser, const char* tool, const char* description);

// Parses the application's arguments. The status to end with when the run stops here (0 after
// --help or --version, kUsageStatus after a fault, told on stderr); nothing when the tool runs.
std::optional<int> ParseToolCommandLine(QCommandLineParser& parser);

// Tells `problem` on stderr, with the pointer to --help, and returns kUsageStatus.
int UsageFault(const std::string& problem);

// A whole number in 0..max written in decimal digits only; nothing otherwise.
std::optional<std::uint64_t> WholeNumber(const QString& text, std::uint64_t max);

}  // namespace rirezur2::tools
