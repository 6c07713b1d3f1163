// hadanka: the talking spelling game.
#include <QApplication>

#include "game/main/Form1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Hadanka"));
  hadanka::Form1 window;
  window.show();
  // The focus is on the question (for a screen reader); the window takes every key itself.
  window.activateWindow();
  return QApplication::exec();
}
