// SPDX-License-Identifier: GPL-3.0-or-later
// hadanka: the talking spelling game, and the teacher's tools that share its list reader:
//   hadanka                      the game
//   hadanka --check [--say] [-w FILE.wav] LIST...   checks (and speaks) word lists
//   hadanka --report [--since DATE] [-o FILE.html]  the results of the pupil's games
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QKeyEvent>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <memory>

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

// HADANKA_KEY_LOG=FILE: every key press the game receives is appended to FILE as "<seconds
// since 1970> <key code>", at the moment it reaches the focused control, so that how late keys
// arrive can be measured beside the times they were sent. The log watches the control itself
// (each one that takes the focus, and the window), not the application: the application's
// filters include the accessibility bridge's, which holds every key back while it asks the
// screen reader about it and then delivers a copy; a control's filters see only that copy.
class KeyLog final : public QObject {
 public:
  explicit KeyLog(const QString& path) : file_(path) {
    if (file_.open(QIODevice::Append | QIODevice::Text)) out_.setDevice(&file_);
  }
  void watch(QWidget* w) {
    if (w) w->installEventFilter(this);  // the latest filter of a control is asked first
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && out_.device())
      out_ << QString::number(QDateTime::currentMSecsSinceEpoch() / 1000.0, 'f', 3) << ' '
           << static_cast<QKeyEvent*>(e)->key() << Qt::endl;
    return false;
  }

 private:
  QFile file_;
  QTextStream out_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--check") == 0)
    return RunTool(argc, argv, hadanka::RunCheckCommand);
  if (argc > 1 && std::strcmp(argv[1], "--report") == 0)
    return RunTool(argc, argv, hadanka::RunReportCommand);
  constexpr const char* kUsage =
      "hadanka                                          the spelling game\n"
      "hadanka --check [--say] [--rady] [-w FILE.wav] LIST...\n"
      "                                                 check word lists (hear them, their hints)\n"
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
  std::unique_ptr<KeyLog> keyLog;
  if (const QString path = qEnvironmentVariable("HADANKA_KEY_LOG"); !path.isEmpty()) {
    keyLog = std::make_unique<KeyLog>(path);
    QObject::connect(&app, &QApplication::focusChanged, keyLog.get(),
                     [log = keyLog.get()](QWidget*, QWidget* now) { log->watch(now); });
  }
  hadanka::Form1 window;
  if (keyLog) keyLog->watch(&window);
  window.show();
  // The focus is on the question (for a screen reader); the window takes every key itself.
  window.activateWindow();
  return QApplication::exec();
}
