// Opening a word list: the file chooser, reading the list and its options, starting the game.
#include "game/wordlist/WordList.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include "game/main/Form1.h"
#include "game/main/Pictures.h"
#include "game/play/Clock.h"
#include "game/speech/Module1.h"
#include "game/windows/frmFile.h"
#include "platform/dialog/Dialog.h"
#include "platform/text/Text.h"

namespace hadanka {
namespace {

namespace text = platform::text;

QString FromU16(std::u16string_view s) {
  return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// Two ASCII digits at pos forming a number 00-59.
bool IsSexagesimal(std::u16string_view line, std::size_t pos) {
  return IsDigit(line[pos]) && IsDigit(line[pos + 1]) && line[pos] <= u'5';
}

ListChooser& Chooser() {
  static ListChooser chooser;
  return chooser;
}

void ShowChooser(QWidget* owner) {
  frmFile chooser(owner);
  chooser.exec();
}

}  // namespace

WordListContents ReadWordList(std::string_view bytes) {
  WordListContents list;
  for (const std::u16string& line : text::splitLines(text::decodeUserFile(bytes))) {
    if (!line.empty() && line[0] == u'*') {
      // Options are compared exactly: case and spaces count.
      if (line == u"*mix") {
        list.mix = true;
      } else if (line == u"*english") {
        list.english = true;
      } else if (line.starts_with(u"*t")) {
        if (line.size() == 8 && IsSexagesimal(line, 3) && line[5] == u':' && IsSexagesimal(line, 6))
          list.timeSetting = QStringLiteral("00:") + FromU16(std::u16string_view(line).substr(3));
        else
          ++list.timeMessages;
      }
      continue;
    }
    const std::size_t semicolon = line.find(u';');
    if (semicolon == std::u16string::npos) break;  // a blank line too
    if (list.entries.size() == kMaxListEntries) break;
    const std::u16string_view after = std::u16string_view(line).substr(semicolon + 1);
    list.entries.push_back({FromU16(std::u16string_view(line).substr(0, semicolon)),
                            FromU16(text::toUpper(text::trimSpaces(after)))});
  }
  return list;
}

qint64 SettingSeconds(const QString& setting) {
  const QStringList fields = setting.split(u':');
  qint64 seconds = 0;
  for (qsizetype i = 0; i < 3; ++i) {
    const QString field = i < fields.size() ? fields[i] : QString();
    const auto n = text::to32(text::leadingNumber(std::u16string_view(
        reinterpret_cast<const char16_t*>(field.utf16()), static_cast<std::size_t>(field.size()))));
    seconds = seconds * 60 + (n ? *n : 0);
  }
  return seconds;
}

QStringList WordListFolders() {
  QStringList folders{QDir::cleanPath(GameFolder())};
  QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  // An empty or relative value is to be ignored, as the XDG rules say.
  if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
    dataHome = QDir::homePath() + QStringLiteral("/.local/share");
  const QString own = QDir::cleanPath(dataHome + QStringLiteral("/hadanka"));
  const auto same = [](const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    return a == b || (!ca.isEmpty() && ca == cb);
  };
  if (!same(own, folders.front())) folders << own;
  return folders;
}

ListChooser SetListChooser(ListChooser chooser) {
  ListChooser previous = std::move(Chooser());
  Chooser() = std::move(chooser);
  return previous;
}

void Form1::pictOpen_Click() {
  gameOver = false;
  mixMode = false;
  englishMode = false;
  wordNumber = 0;

  if (Chooser())
    Chooser()(this);
  else
    ShowChooser(this);
  if (!ListFileExists(wordListPath)) return;
  // A file that is there but cannot be read is treated like a missing one: the running game
  // goes on untouched rather than starting over an empty list.
  QFile file(wordListPath);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  file.close();
  const WordListContents list =
      ReadWordList(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));

  for (int i = 0; i < kListSize; ++i) {
    const bool stored = i < static_cast<int>(list.entries.size());
    questionList[i] = stored ? list.entries[i].question : QString();
    answerList[i] = stored ? list.entries[i].word : QString();
    wordUsed[i] = false;
  }
  mixMode = list.mix;
  englishMode = list.english;
  for (int i = 0; i < list.timeMessages; ++i)
    platform::dialog::showMessage(text::toUtf8(kTimeMessage));
  if (list.timeSetting) gameTimeSetting = *list.timeSetting;

  nextIndex = 0;
  score = 0;
  wordCount = static_cast<int>(list.entries.size());
  cursorPos = 0;
  Picture1->show();
  MoveCursor(0);
  pictNextWord_Click();
  lbTime->setText(QStringLiteral("00:00"));
  StartGameTime();
  // A list without entries has ended the game at its first word, and the clock stopped with
  // it; started again, it would end the game a second time when the time runs out.
  if (!gameOver) Timer1->start();
  PlaySound(QStringLiteral("open"), true);
}

}  // namespace hadanka
