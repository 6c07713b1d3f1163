// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/windows/frmFile.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "game/main/Accessibility.h"
#include "game/main/Form1.h"
#include "game/main/Look.h"
#include "game/main/Pictures.h"
#include "game/speech/Module1.h"
#include "game/teacher/ListCheck.h"
#include "game/windows/WindowKeys.h"
#include "game/windows/WindowScale.h"
#include "game/wordlist/WordList.h"
#include "platform/text/Text.h"

namespace hadanka {
namespace {

// Taller than the window the lists were first chosen in (which showed six names at a time):
// the list shows twelve.
constexpr int kListHeight = 5280;
constexpr int kClientWidth = 4485, kClientHeight = 3975 + (kListHeight - 2640);
// F2 checks the chosen list, as `hadanka --check` does, and says what it found.
constexpr int kCheckKey = 113;
const QString kNothingChosen = QStringLiteral("Soubor nebyl vybrán");
const QString kNoLists = QStringLiteral("není tu žádný seznam slov");

QString Lower(const QString& s) {
  const std::u16string lower = platform::text::toLower(std::u16string_view(
      reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())));
  return QString(reinterpret_cast<const QChar*>(lower.data()),
                 static_cast<qsizetype>(lower.size()));
}

}  // namespace

QStringList WordListFiles(const QString& folder) {
  QStringList files;
  if (folder.isEmpty()) return files;
  const QDir dir(folder);
  // Not a name filter: "*.txt" matches in any letter case, as on the file system the lists
  // were first written on.
  QFileInfoList entries;
  for (const QFileInfo& info : dir.entryInfoList(QDir::Files)) {
    if (info.isHidden() || !info.isFile()) continue;
    if (!Lower(info.fileName()).endsWith(QStringLiteral(".txt"))) continue;
    entries << info;
  }
  // In Czech alphabetical order whatever the user's locale: "č" after "c", "ch" after "h",
  // "š" after "s"; letter case does not count. Names equal by it keep a fixed order.
  QCollator czech(QLocale(QLocale::Czech, QLocale::CzechRepublic));
  czech.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(entries.begin(), entries.end(),
                   [&czech](const QFileInfo& a, const QFileInfo& b) {
                     const int order = czech.compare(a.fileName(), b.fileName());
                     return order != 0 ? order < 0 : a.fileName() < b.fileName();
                   });
  for (const QFileInfo& info : entries) files << info.absoluteFilePath();
  return files;
}

QString WordListEntryName(const QString& fileName) {
  QString name = Lower(fileName);
  if (name.contains(QStringLiteral(".txt"))) name.chop(4);
  return name;
}

frmFile::frmFile(QWidget* owner) : frmFile(owner, WordListFolders()) {}

frmFile::frmFile(QWidget* owner, QStringList folders)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      folders_(std::move(folders)) {
  InstallAccessibility();
  Build();
  ScaleToOwner(this, owner);
  if (owner) {
    const QRect o = owner->frameGeometry();
    move(o.center() - rect().center());
  }
  Form_Load();
}

void frmFile::Build() {
  setWindowTitle(QStringLiteral("Otevřít"));
  setFixedSize(Px(kClientWidth), Px(kClientHeight));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0, 0, 128));
  setPalette(pal);
  setAutoFillBackground(true);

  Text1 = new QLineEdit(this);
  Text1->setGeometry(Twips(1320, 120, 3135, 405));
  Text1->setFocusPolicy(Qt::NoFocus);
  Text1->hide();

  File1 = new QListWidget(this);
  File1->setGeometry(Twips(120, 120, 735, 810));
  File1->setFocusPolicy(Qt::NoFocus);
  File1->hide();

  List1 = new QListWidget(this);
  List1->setGeometry(Twips(240, 360, 3975, kListHeight));
  List1->setFont(BoldArial(18));
  List1->setSelectionMode(QAbstractItemView::SingleSelection);
  QPalette lp = List1->palette();
  lp.setColor(QPalette::Text, kLetterColour);
  lp.setColor(QPalette::Base, QColor(0, 0, 192));
  lp.setColor(QPalette::Highlight, kLetterColour);
  lp.setColor(QPalette::HighlightedText, QColor(0, 0, 128));
  List1->setPalette(lp);
  List1->setAccessibleName(windowTitle());
  List1->installEventFilter(this);

  Picture1 = new PictureBox(Picture::Ok, this);
  Picture1->setGeometry(Twips(-120, 3240 + (kListHeight - 2640), 4815, 735));
  Picture1->setFocusPolicy(Qt::TabFocus);
  Picture1->setAccessibleName(QStringLiteral("OK"));
  Picture1->installEventFilter(this);
  Label1 = new QLabel(QStringLiteral("OK"), Picture1);
  Label1->setGeometry(Twips(1800, 120, 1095, 495));
  Label1->setFont(BoldArial(24));
  Label1->setAlignment(Qt::AlignCenter);
  QPalette bp = Label1->palette();
  bp.setColor(QPalette::WindowText, kLetterColour);
  Label1->setPalette(bp);
  // A click on the caption is a click on the button.
  Label1->setAttribute(Qt::WA_TransparentForMouseEvents);

  setTabOrder(List1, Picture1);
  connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) List1_Click();
  });
  connect(List1, &QListWidget::itemDoubleClicked, this, [this] { AcceptChoice(); });
  connect(Picture1, &PictureBox::clicked, this, [this] { AcceptChoice(); });
}

void frmFile::Form_Load() {
  wordListPath.clear();
  FillFileList();
  // Nothing is chosen when the window opens: the first Down chooses the first entry, and the
  // list does not pick one by itself when it takes the focus.
  // The list is the first control in the tab order, so it takes the focus as the window
  // opens, after the window's own activation.
  List1->setCurrentIndex(QModelIndex());
}

void frmFile::FillFileList() {
  List1->clear();
  File1->clear();
  paths_.clear();
  for (const QString& folder : folders_) {
    for (const QString& path : WordListFiles(folder)) {
      const QString name = QFileInfo(path).fileName();
      File1->addItem(name);
      List1->addItem(WordListEntryName(name));
      paths_ << path;
    }
  }
}

void frmFile::Form_Activate() {
  if (!screenReaderActive) SpeakText(windowTitle());
}

void frmFile::Form_KeyDown(int keyCode) {
  if (keyCode == kCheckKey) {
    CheckChoice();
  } else if (keyCode == vk::Return) {
    AcceptChoice();
  } else if (keyCode == vk::Escape) {
    SpeakText(kNothingChosen);
    reject();  // wordListPath stays empty
  }
}

void frmFile::List1_Click() {
  const int row = List1->currentRow();
  if (row < 0 || row >= paths_.size()) return;
  Text1->setText(List1->item(row)->text());
  choicePath_ = paths_[row];
  if (!screenReaderActive) SpeakText(Text1->text());
}

void frmFile::List1_GotFocus() {
  // An empty chooser says so, also to a screen reader, which would only hear an empty list.
  if (List1->count() == 0) {
    SpeakText(windowTitle() + QStringLiteral(": ") + kNoLists);
    return;
  }
  if (screenReaderActive) return;
  const QListWidgetItem* item = List1->currentItem();
  const QString selected = item && item->isSelected() ? item->text() : QString();
  SpeakText(windowTitle() + QStringLiteral(": ") + selected);
}

void frmFile::Picture1_GotFocus() {
  if (!screenReaderActive) SpeakText(Label1->text());
}

void frmFile::AcceptChoice() {
  // The entry is the lower-cased name; the path is that of the file it was made from, so
  // that a list named "Zvirata.TXT" opens on a file system that tells case apart.
  wordListPath = Text1->text().isEmpty() ? QString() : choicePath_;
  if (wordListPath.isEmpty()) SpeakText(kNothingChosen);
  accept();
}

void frmFile::CheckChoice() {
  if (Text1->text().isEmpty()) {
    SpeakText(QStringLiteral("Nejdřív vyberte seznam šipkou dolů"));
    return;
  }
  const ListFileBytes file = ReadListFile(choicePath_);
  if (!file.ok()) {
    SpeakText(QStringLiteral("Seznam nelze otevřít"));
    return;
  }
  SpeakText(SpokenCheckSummary(CheckWordList(file.bytes, kMaxWordLetters)));
}

bool frmFile::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) Form_Activate();
  return QDialog::event(e);
}

bool frmFile::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusIn) {
    if (watched == List1) List1_GotFocus();
    if (watched == Picture1) Picture1_GotFocus();
  } else if (e->type() == QEvent::KeyPress) {
    if (KeyPressed(watched, static_cast<QKeyEvent*>(e))) return true;
  }
  return QDialog::eventFilter(watched, e);
}

void frmFile::keyPressEvent(QKeyEvent* e) {
  if (!KeyPressed(this, e)) QDialog::keyPressEvent(e);
}

const QString frmFile::kHelp = QStringLiteral(
    "Výběr seznamu. Šipkami nahoru a dolů nebo prvním písmenem vyberte seznam, Enter ho otevře, "
    "Escape okno zavře, F2 seznam zkontroluje.");

// Every key answers. The window sees Enter, Escape and F2 before the list or the button does;
// the keys that move through the list move and speak the entry, from the button too (the
// focus goes back to the list); a letter chooses the next list whose name begins with it; at
// an end of the list the game's bump sounds, as at the ends of a word; any other key plays
// the "nothing to do" sound.
bool frmFile::KeyPressed(QObject* watched, QKeyEvent* k) {
  const int code = VirtualKeyCode(k->key());
  if (code == vk::Return || code == vk::Escape || code == kCheckKey) {
    Form_KeyDown(code);
    return true;
  }
  if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || IsModifierKey(k->key()))
    return false;  // the focus moves and the control that takes it speaks
  if (k->isAutoRepeat() && code != vk::Up && code != vk::Down) return true;
  if (code == vk::F1) {
    SpeakText(kHelp);
    return true;
  }
  if (code == vk::Space && watched == Picture1) {
    AcceptChoice();  // the button's own key
    return true;
  }
  const QString typed = k->text();
  const bool letter = !typed.isEmpty() && typed.at(0).isLetterOrNumber();
  const bool moves = code == vk::Up || code == vk::Down || code == vk::Home || code == vk::End ||
                     code == vk::PageUp || code == vk::PageDown;
  if (!moves && !letter) {
    NothingToDoInWindow();
    return true;
  }
  if (watched != List1) List1->setFocus(Qt::OtherFocusReason);
  const int row = List1->currentRow(), last = List1->count() - 1;
  constexpr int kPage = 10;
  int target = row;
  if (last < 0) {
    target = -1;
  } else if (letter) {
    const QString start = Lower(typed.left(1));
    target = -1;
    for (int step = 1; step <= List1->count() && target < 0; ++step) {
      const int r = (row + step + List1->count()) % List1->count();
      if (List1->item(r)->text().startsWith(start)) target = r;
    }
    if (target < 0) {
      NothingToDoInWindow();  // no list begins with that letter
      return true;
    }
    if (target == row) {
      List1_Click();  // the only list with that letter: said again
      return true;
    }
  } else if (code == vk::Down) {
    target = row < 0 ? 0 : std::min(row + 1, last);
  } else if (code == vk::Up) {
    target = std::max(row - 1, 0);
  } else if (code == vk::Home) {
    target = 0;
  } else if (code == vk::End) {
    target = last;
  } else if (code == vk::PageDown) {
    target = std::min(std::max(row, 0) + kPage, last);
  } else if (code == vk::PageUp) {
    target = std::max(row - kPage, 0);
  }
  if (target < 0 || target == row) {
    PlaySound(QStringLiteral("starttxt"), false);
    return true;
  }
  List1->setCurrentRow(target);  // List1_Click speaks the entry
  return true;
}

}  // namespace hadanka
