// SPDX-License-Identifier: GPL-3.0-or-later
// hadanka: the talking spelling game, and the teacher's tools that share its list reader:
//   hadanka                      the game
//   hadanka --check [--say] [-w FILE.wav] LIST...   checks (and speaks) word lists
//   hadanka --report [--since DATE] [-o FILE.html]  the results of the pupil's games
#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstring>

#include "game/main/Form1.h"
#include "game/teacher/CheckCommand.h"
#include "game/teacher/Report.h"
#include "mluvix/Version.h"

namespace {

// The teacher's tools run in a terminal: no window and no display needed.
int RunTool(int argc, char** argv, int (*tool)(const QStringList&)) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Hadanka"));
  QStringList arguments = QCoreApplication::arguments();
  arguments.remove(0, 2);  // the program and the tool's own option
  return tool(arguments);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--check") == 0)
    return RunTool(argc, argv, hadanka::RunCheckCommand);
  if (argc > 1 && std::strcmp(argv[1], "--report") == 0)
    return RunTool(argc, argv, hadanka::RunReportCommand);
  constexpr const char* kUsage =
      "hadanka                                          the spelling game\n"
      "hadanka --check [--say] [-w FILE.wav] LIST...    check word lists (and hear them)\n"
      "hadanka --report [--since YYYY-MM-DD] [-o FILE.html] [--log [NAME=]FILE.csv|FOLDER]...\n"
      "                                                 the pupils' results as a web page\n"
      "hadanka --help | --version\n";
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("hadanka " MLUVIX_VERSION);
    return 0;
  }
  // The game itself takes no arguments: anything else is a mistyped option, said rather than
  // ignored, so that "hadanka -check" does not start a game. Qt's own options (-platform, a
  // display) are given through the environment.
  if (argc > 1) {
    std::fprintf(stderr, "hadanka: unknown option '%s'\n%s", argv[1], kUsage);
    return 2;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Hadanka"));
  hadanka::Form1 window;
  window.show();
  // The focus is on the question (for a screen reader); the window takes every key itself.
  window.activateWindow();
  return QApplication::exec();
}
