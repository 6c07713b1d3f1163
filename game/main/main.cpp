// hadanka: the talking spelling game.
#include <QApplication>

#include "game/main/Form1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Hadanka"));
  hadanka::Form1 window;
  window.show();
  window.activateWindow();
  window.setFocus();  // the window itself takes every key; none of its controls takes focus
  return QApplication::exec();
}
