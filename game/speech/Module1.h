// SPDX-License-Identifier: GPL-3.0-or-later
// The game module: the game-wide values every window reads, and the thin client of the
// speech engine, the English voice and the sound player.
//
// The engine is created by its ProgID "ozvik.app" and called only by name ("SayIt",
// "IsSpeaking"); the game never links against it. Without an engine every text is dropped
// and the game otherwise works as usual.
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

#include "platform/automation/Automation.h"

namespace hadanka {

class EnglishVoice;

// --- Game-wide values ---------------------------------------------------------------------

extern platform::automation::Ref<platform::automation::Dispatch> speechEngine;
extern std::unique_ptr<EnglishVoice> englishVoice;
extern QString wordListPath;     // chosen word list, empty when none
extern QString gameTimeSetting;  // "00:MM:SS"; "00:00:00" = no limit
extern QDateTime endTime;        // when a timed game ends
extern bool screenReaderActive;  // read once at start-up
extern bool mixMode;             // list option "*mix"
extern bool englishMode;         // list option "*english"

inline constexpr const char* kEngineProgId = "ozvik.app";

// --- Speech -------------------------------------------------------------------------------

// Creates speechEngine from the ProgID; on failure it stays empty and nothing is reported.
void CreateSpeechEngine();
void ReleaseSpeechEngine();
// Hands the text to SayIt, which replaces whatever the engine was still saying. An empty
// text is passed on too: it silences the engine.
bool SpeakText(const QString& text);  // false without an engine or when SayIt fails
bool EngineIsSpeaking();

// Creates englishVoice and picks the mode named "Mike" with the voice parameter at 80.
void CreateEnglishVoice();
void ReleaseEnglishVoice();
// Speaks through the English voice; nothing when there is none.
void SpeakEnglish(const QString& text);

// --- Sounds and files -----------------------------------------------------------------------

// The folder of the game's data (without a trailing separator): <prefix>/share/hadanka when
// installed, else the folder of the game program; tests may point it elsewhere
// with SetGameFolder (an empty text goes back to the program's folder).
QString GameFolder();
void SetGameFolder(const QString& folder);

// Plays "<game folder>/sound/<name>.wav"; with wait, returns when the sound has ended.
void PlaySound(const QString& name, bool wait);

// True when path names an ordinary file that a directory listing shows (no folders, no
// hidden files); false for an empty path without touching the file system.
bool ListFileExists(const QString& path);

// Waits while the user interface keeps processing events (handlers may run meanwhile),
// blocking between events. The time is rounded to whole milliseconds, halves to even, and
// must fit a signed 16-bit number (at most 32,767 ms): otherwise nothing is waited and the
// call returns false.
bool WaitSeconds(double seconds);

// --- Number formats of spoken texts --------------------------------------------------------

QString SpacedNumber(qint64 n);  // " 12", " 0", "-3"
QString PlainNumber(qint64 n);   // "12", "0", "-3"
// A number and the Czech word form that follows it: one for 1, few for 2–4, many for the rest
// ("1 minuta", "3 minuty", "5 minut").
QString Counted(qint64 n, const QString& one, const QString& few, const QString& many);

// Leading and trailing space characters removed (spaces only, not other white space).
QString TrimSpaces(const QString& text);

}  // namespace hadanka
