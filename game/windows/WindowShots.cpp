// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/windows/WindowShots.h"

#include <QListWidget>

#include "game/main/Form1.h"
#include "game/speech/Module1.h"
#include "game/windows/frmFile.h"
#include "game/windows/frmMessage.h"
#include "game/windows/frmSet.h"
#include "game/wordlist/WordList.h"

namespace hadanka {

bool SaveWindowPictures(Form1& form, const QString& listFolder, const QString& folder,
                        const std::function<bool(QWidget*, const QString&)>& save) {
  const QString previousPath = wordListPath, previousTime = gameTimeSetting;

  // Shown without being modal, so that the picture can be taken while they are open.
  bool ok = true;
  {
    frmFile chooser(&form, QStringList{listFolder});
    chooser.show();
    if (chooser.List1->count() > 1) chooser.List1->setCurrentRow(1);
    ok &= save(&chooser, folder + QStringLiteral("/hadanka-file.png"));
    chooser.close();
  }
  {
    gameTimeSetting = QStringLiteral("00:02:00");
    frmSet window(&form);
    window.show();
    ok &= save(&window, folder + QStringLiteral("/hadanka-set.png"));
    window.close();
  }
  {
    // What a list with a stray byte and a word too long tells the pupil.
    const QString text = ProblemText({ListProblemKind::DamagedText, 4}, QStringLiteral("ovoce")) +
                         u' ' +
                         ProblemText({ListProblemKind::WordTooLong, 9}, QStringLiteral("ovoce"));
    frmMessage message(&form, text);
    message.show();
    ok &= save(&message, folder + QStringLiteral("/hadanka-message.png"));
    message.close();
  }
  wordListPath = previousPath;
  gameTimeSetting = previousTime;
  return ok;
}

}  // namespace hadanka
