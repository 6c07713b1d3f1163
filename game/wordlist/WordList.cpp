// Opening a word list: the file chooser, reading the list and its options, starting the game.
// Until it is written, opening does nothing.
#include "game/main/Form1.h"

namespace hadanka {

void Form1::pictOpen_Click() {}

}  // namespace hadanka
