// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/game/support/GameTestSupport.h"

#include <QtCore/qtestsupport_core.h>
#include <QDir>
#include <QFileInfo>

#include "game/main/Form1.h"
#include "game/speech/Module1.h"
#include "game/speech/ScreenReader.h"
#include "game/wordlist/WordList.h"
#include "platform/automation/Registry.h"

namespace hadanka::testing {

namespace {
// Puts a game test into surroundings of its own and lets it see what the game said, played and
// showed. TestRegistry points the XDG variables at a temporary folder and registers an engine
// there, SoundRecorder swaps the sound device for one that only takes notes, and GameHarness
// combines the registry with fixed answers for the screen reader and the English voice. Their
// destructors undo the changes, so these objects must outlive the forms and engines that a test
// creates.
std::optional<QByteArray> Take(const char* name) {
  // Unset and empty are kept apart: Restore removes the first again and sets the second back to
  // empty.
  if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
  return qgetenv(name);
}
void Restore(const char* name, const std::optional<QByteArray>& value) {
  if (value)
    qputenv(name, *value);
  else
    qunsetenv(name);
}

class RecordingDevice final : public SoundDevice {
 public:
  explicit RecordingDevice(std::shared_ptr<std::vector<PlayedSound>> played)
      : played_(std::move(played)) {}
  void play(const SoundClip& clip, bool wait) override {
    // A path is cut to its bare name, so sounds/open.wav is noted as open. Nothing is played, and
    // the call returns at once even when wait is true.
    const QString source = QString::fromStdString(clip.source);
    played_->push_back(
        {source == QLatin1String("default") ? source : QFileInfo(source).completeBaseName(), wait});
  }

 private:
  std::shared_ptr<std::vector<PlayedSound>> played_;
};
}  // namespace

void OpenList(Form1& form, const QString& path) {
  // The chooser sets the path without a dialog, and the earlier chooser is put back after the
  // click.
  const auto previous = SetListChooser([path](QWidget*) { wordListPath = path; });
  form.pictOpen_Click();
  SetListChooser(previous);
}

// Waits up to 2 s for speech to begin, then up to 30 s for it to end. The first result is ignored
// because a short text may be over already, so true means silence now, not that something was
// spoken.
bool Heard() {
  (void)QTest::qWaitFor([] { return EngineIsSpeaking(); }, 2000);
  return QTest::qWaitFor([] { return !EngineIsSpeaking(); }, 30000);
}

TestRegistry::TestRegistry(bool withEngine)
    : oldHome_(Take("XDG_DATA_HOME")),
      oldDirs_(Take("XDG_DATA_DIRS")),
      oldConfig_(Take("XDG_CONFIG_HOME")) {
  qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.path() + "/home"));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path() + "/config"));
  qputenv("XDG_DATA_DIRS", QFile::encodeName(dir_.path() + "/system"));
  platform::automation::ClassEntry entry;
  entry.progId = kEngineProgId;
  entry.clsid = *platform::automation::Guid::parse("{6B1D1C3E-59A4-4E5B-9D6F-2A7C0B1E4D11}");
  // Without the engine the entry names a library that is not there (an engine uninstalled
  // but still registered): the build registers the real engine for programs of the build
  // tree, and the user's entry comes first.
  entry.library =
      withEngine ? std::filesystem::path(HADANKA_RECORDING_ENGINE_PATH)
                 : std::filesystem::path(dir_.path().toStdString()) / "missing" / "libmluvix.so";
  platform::automation::registerClass(entry, false);
}

TestRegistry::~TestRegistry() {
  Restore("XDG_DATA_HOME", oldHome_);
  Restore("XDG_DATA_DIRS", oldDirs_);
  Restore("XDG_CONFIG_HOME", oldConfig_);
}

// The device shares the list with this object. The initializer reads played_, so played_ must be
// declared before previous_ in the class.
SoundRecorder::SoundRecorder()
    : previous_(SetSoundDevice(std::make_unique<RecordingDevice>(played_))) {}

SoundRecorder::~SoundRecorder() {
  SetSoundDevice(std::move(previous_));
}

QStringList SoundRecorder::names() const {
  QStringList out;
  for (const auto& p : *played_) out << p.name;
  return out;
}

std::optional<QString> StandInEnglishVoice::ModeName(int mode) {
  // Noted before the range check, so that a question one past the end shows in the log too.
  log_->asked.push_back(mode);
  if (mode < 0 || mode >= modes_.size()) return std::nullopt;
  return modes_[mode];
}

bool StandInEnglishVoice::SelectMode(int mode) {
  if (mode < 0 || mode >= modes_.size()) return false;
  log_->selected = mode;
  return true;
}

// Hidden cells are skipped and visible empty ones give an underscore: P, an empty cell and s read
// P_s.
QString CellsShown(const Form1& form) {
  QString out;
  for (int i = 0; i < Form1::kCells; ++i)
    if (form.CellVisible(i))
      out += form.CellText(i).isEmpty() ? QStringLiteral("_") : form.CellText(i);
  return out;
}

GameHarness::GameHarness(bool screenReader, bool withEngine) : registry_(withEngine) {
  recordingEngineLog() = {};
  SetScreenReaderQuery([screenReader] { return screenReader; });
  // No English voice by default; a test that wants one sets its factory after building the
  // harness.
  SetEnglishVoiceFactory([] { return std::unique_ptr<EnglishVoice>(); });
  SetGameFolder(QStringLiteral(HADANKA_GAME_FOLDER));
}

GameHarness::~GameHarness() {
  // Released in the body, while registry_ still exists, since members are destroyed only
  // afterwards.
  ReleaseSpeechEngine();
  SetScreenReaderQuery({});
  SetEnglishVoiceFactory({});
  SetGameFolder(QString());
}

QStringList GameHarness::said() const {
  QStringList out;
  for (const auto& s : recordingEngineLog().said) out << QString::fromStdU16String(s);
  return out;
}

void GameHarness::clearSaid() {
  // Clears the texts only; the log's counters go on.
  recordingEngineLog().said.clear();
}

}  // namespace hadanka::testing
