// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/play/PlayScreenshots.h"

#include <QLabel>
#include <QTimer>

#include "game/main/Form1.h"
#include "game/main/Pictures.h"
#include "game/play/Clock.h"
#include "game/sound/SoundPlayer.h"
#include "game/speech/Module1.h"

namespace hadanka {
namespace {

// The pictures need no sound, and no sound should hold them up.
class MuteDevice final : public SoundDevice {
 public:
  void play(const SoundClip&, bool) override {}
};

// Types the letter that belongs at the cursor, as the keyboard would hand it on.
void TypeRightLetter(Form1& form) {
  if (form.cursorPos < 0 || form.cursorPos >= Form1::kCells) return;
  const QChar c = form.cellLetters[form.cursorPos].toLower();
  if (c.unicode() < 0x80) form.Form_KeyPress(c.unicode());
}

}  // namespace

bool SavePlayPictures(Form1& form, const QString& folder,
                      const std::function<bool(QWidget*, const QString&)>& save) {
  const QDateTime opened(QDate(2024, 9, 2), QTime(8, 0, 0));
  auto manual = std::make_unique<ManualClock>(opened);
  ManualClock* clock = manual.get();
  auto previousClock = SetClock(std::move(manual));
  auto previousDevice = SetSoundDevice(std::make_unique<MuteDevice>());
  const QString previousPath = wordListPath, previousTime = gameTimeSetting;

  // A list as opening it leaves the game: three animals, two minutes to play.
  const QStringList questions{QStringLiteral("Zvíře, které štěká"),
                              QStringLiteral("Zvíře, které mňouká a chytá myši"),
                              QStringLiteral("Zvíře, které bučí")};
  const QStringList words{QStringLiteral("PES"), QStringLiteral("KOCOUR"), QStringLiteral("KRÁVA")};
  for (int i = 0; i < Form1::kListSize; ++i) {
    form.questionList[i] = i < questions.size() ? questions[i] : QString();
    form.answerList[i] = i < words.size() ? words[i] : QString();
    form.wordUsed[i] = false;
  }
  wordListPath = QStringLiteral("zvířata.txt");
  gameTimeSetting = QStringLiteral("00:02:00");
  mixMode = englishMode = false;
  form.gameOver = false;
  form.wordNumber = form.nextIndex = form.score = 0;
  form.wordCount = static_cast<int>(questions.size());
  form.round.markerVisible = true;
  form.Picture1->show();
  form.MoveCursor(0);
  form.pictNextWord_Click();
  form.StartGameTime();

  // The first word typed right, the second begun: two letters typed after one hint.
  for (int i = 0; i < 3; ++i) TypeRightLetter(form);
  form.pictNextWord_Click();
  form.pictNextLetter_Click();
  form.picCell_Click(0);
  if (!form.CellText(0).isEmpty()) form.picCell_Click(1);
  TypeRightLetter(form);
  TypeRightLetter(form);
  clock->Advance(45000);
  form.Timer1_Timer();
  bool ok = save(&form, folder + QStringLiteral("/hadanka-playing.png"));

  // The time runs out with the word half typed.
  clock->Set(opened.addSecs(120));
  form.Timer1_Timer();
  ok &= save(&form, folder + QStringLiteral("/hadanka-end.png"));

  form.Timer1->stop();
  wordListPath = previousPath;
  gameTimeSetting = previousTime;
  SetSoundDevice(std::move(previousDevice));
  SetClock(std::move(previousClock));
  return ok;
}

}  // namespace hadanka
