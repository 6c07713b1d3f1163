// Letter entry, hints, the next word, reading the word back and the game clock: the play
// itself. Until it is written these handlers do nothing, so that the keys that lead to them
// are quiet rather than wrong.
#include "game/main/Form1.h"

namespace hadanka {

void Form1::pictNextWord_Click() {}
void Form1::pictNextLetter_Click() {}
void Form1::ReadWord() {}
void Form1::Form_KeyPress(int) {}
void Form1::Timer1_Timer() {}

}  // namespace hadanka
