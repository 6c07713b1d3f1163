// SPDX-License-Identifier: GPL-3.0-or-later
// `hadanka --check [--say] [-w FILE.wav] LIST...`: a teacher's check of word lists before the
// lesson, printed in Czech; with --say each question and word is spoken through the engine as
// the game speaks it, with -w into one WAV file instead of the sound card.
#pragma once

#include <QStringList>

namespace hadanka {

// Exit status: 0 every list is clean, 1 a list has problems or cannot be read, 2 bad usage.
int RunCheckCommand(const QStringList& arguments);

// What the game says for an entry: its question with the number of letters (as the next word
// is shown), then the word (as a revealed or finished word is spoken).
QStringList SpokenTextsOfEntry(const QString& question, const QString& answer);

}  // namespace hadanka
