// SPDX-License-Identifier: GPL-3.0-or-later
// What the game's window tests share: a class registry of the test's own with the recording
// engine (or nothing) under "ozvik.app", a sound device that records what is played, a
// stand-in English voice, and the screen reader's answer.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

#include "game/sound/SoundPlayer.h"
#include "game/speech/EnglishVoice.h"
#include "tests/game/support/RecordingEngine.h"

namespace hadanka {
class Form1;
}

namespace hadanka::testing {

// The cells of the current word as they show: its letter, or "_" for an empty cell.
QString CellsShown(const Form1& form);

// Opens the list as the pupil does, through the game's own opening operation (reading the
// file, the options, the first word, the clock and the "open" sound); only the chooser's
// choice is made here, as if the pupil had picked the file.
void OpenList(Form1& form, const QString& path);

// Until the engine has spoken what it was given: it starts within a few ticks, then stops.
bool Heard();

// Points XDG_DATA_HOME, XDG_DATA_DIRS and XDG_CONFIG_HOME (the game's own settings) at a
// fresh folder for its lifetime and registers there under "ozvik.app" the recording engine,
// or a library that does not exist.
class TestRegistry {
 public:
  explicit TestRegistry(bool withEngine);
  ~TestRegistry();
  TestRegistry(const TestRegistry&) = delete;
  TestRegistry& operator=(const TestRegistry&) = delete;
  QString folder() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  std::optional<QByteArray> oldHome_, oldDirs_, oldConfig_;
};

struct PlayedSound {
  QString name;  // the file's name without ".wav", or "default" for the fallback chime
  bool wait = false;
  friend bool operator==(const PlayedSound&, const PlayedSound&) = default;
};

// Installs a sound device that records every clip instead of playing it; the previous device
// comes back on destruction.
class SoundRecorder {
 public:
  SoundRecorder();
  ~SoundRecorder();
  const std::vector<PlayedSound>& played() const { return *played_; }
  QStringList names() const;
  void clear() { played_->clear(); }

 private:
  std::shared_ptr<std::vector<PlayedSound>> played_ = std::make_shared<std::vector<PlayedSound>>();
  std::unique_ptr<SoundDevice> previous_;
};

// An English voice with the given mode names that records what is done with it.
class StandInEnglishVoice final : public EnglishVoice {
 public:
  struct Log {
    std::vector<int> asked;  // mode numbers whose names were asked for
    std::optional<int> selected;
    std::optional<int> parameter;
    QStringList spoken;
  };
  StandInEnglishVoice(QStringList modes, std::shared_ptr<Log> log)
      : modes_(std::move(modes)), log_(std::move(log)) {}
  int ModeCount() override { return static_cast<int>(modes_.size()); }
  std::optional<QString> ModeName(int mode) override;
  bool SelectMode(int mode) override;
  void SetVoiceParameter(int value) override { log_->parameter = value; }
  void Speak(const QString& text) override { log_->spoken << text; }

 private:
  QStringList modes_;
  std::shared_ptr<Log> log_;
};

// The set-up of one window test: its own registry (with or without the recording engine), a
// sound recorder, the screen reader's answer, no English voice, and the game's folder where
// the build put the sounds. The engine's log starts empty.
class GameHarness {
 public:
  explicit GameHarness(bool screenReader = false, bool withEngine = true);
  ~GameHarness();
  QStringList said() const;  // every text handed to SayIt so far
  void clearSaid();
  SoundRecorder sounds;

 private:
  TestRegistry registry_;
};

}  // namespace hadanka::testing
