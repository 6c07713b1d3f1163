// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/main/Accessibility.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QLabel>
#include <utility>

#include "game/main/Pictures.h"
#include "game/speech/Module1.h"

namespace hadanka {
namespace {

constexpr const char* kPrefix = "hadankaAccessiblePrefix";
constexpr const char* kWhenEmpty = "hadankaAccessibleWhenEmpty";
constexpr const char* kCellIndex = "hadankaCellIndex";
constexpr const char* kCellBox = "hadankaCellBox";

// The prefixed labels whose name ends in what the game says after their text (SetAccessibleDetail).
QHash<const QLabel*, NameDetail>& NameDetails() {
  static QHash<const QLabel*, NameDetail> details;
  return details;
}

class CellLabel final : public QAccessibleWidget {
 public:
  explicit CellLabel(QLabel* label) : QAccessibleWidget(label, QAccessible::ListItem) {}
  QString text(QAccessible::Text t) const override {
    auto* label = static_cast<QLabel*>(widget());
    if (t == QAccessible::Name) {
      const int index = label->property(kCellIndex).toInt();
      QString letter = label->accessibleName();
      if (letter.isEmpty()) {
        const QString shown = label->text();
        letter = !shown.isEmpty() && shown.trimmed().isEmpty() ? QStringLiteral("mezera")
                                                               : shown.trimmed();
      }
      return CellAccessibleName(letter, index);
    }
    if (t == QAccessible::Value) return label->text();
    return QAccessibleWidget::text(t);
  }
};

// A status panel's text (position, score, time, question). A list item, like a cell: Orca
// reads a label's focus as "<name> popisek", a list item's as its name alone.
class PrefixedLabel final : public QAccessibleWidget {
 public:
  explicit PrefixedLabel(QLabel* label) : QAccessibleWidget(label, QAccessible::ListItem) {}
  QString text(QAccessible::Text t) const override {
    auto* label = static_cast<QLabel*>(widget());
    if (t == QAccessible::Name) {
      // A name given for a while (a cell whose letters flash) stands for the text.
      if (!label->accessibleName().isEmpty()) return label->accessibleName();
      const QString shown = label->text().trimmed();
      const QString prefix = label->property(kPrefix).toString();
      if (shown == prefix) return prefix;  // the panel's own caption before a game starts
      QString name = prefix + QStringLiteral(": ") +
                     (shown.isEmpty() ? label->property(kWhenEmpty).toString() : shown);
      const auto detail = NameDetails().constFind(label);
      if (detail != NameDetails().constEnd())
        if (const QString more = (*detail)(label->text()); !more.isEmpty())
          name += QStringLiteral(", ") + more;
      return name;
    }
    if (t == QAccessible::Value) return label->text();
    return QAccessibleWidget::text(t);
  }
};

class PictureButton final : public QAccessibleWidget {
 public:
  explicit PictureButton(PictureBox* box) : QAccessibleWidget(box, QAccessible::Button) {}
  QString text(QAccessible::Text t) const override {
    // Named by its own accessible name (the OK buttons, whose "OK" is a label on them) or
    // else by its tooltip.
    if (t == QAccessible::Name)
      return widget()->accessibleName().isEmpty() ? widget()->toolTip()
                                                  : widget()->accessibleName();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction()) emit static_cast<PictureBox*>(widget())->clicked();
  }
};

// A window or panel of the game whose hidden controls (the cells of letters the word does not
// have, the chooser's hidden helpers, a marker out of sight) are not part of what a screen
// reader sees: only visible child widgets are its children.
class VisibleChildren final : public QAccessibleWidget {
 public:
  VisibleChildren(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}
  int childCount() const override { return static_cast<int>(Visible().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> children = Visible();
    if (index < 0 || index >= children.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(children[index]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child || !child->object() || !child->object()->isWidgetType()) return -1;
    return static_cast<int>(Visible().indexOf(static_cast<QWidget*>(child->object())));
  }

 private:
  QList<QWidget*> Visible() const {
    QList<QWidget*> out;
    for (QObject* o : widget()->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (w && !w->isWindow() && !w->isHidden()) out << w;
    }
    return out;
  }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (className == QLatin1String("QLabel") && object->property(kCellIndex).isValid())
    return new CellLabel(static_cast<QLabel*>(object));
  if (className == QLatin1String("QLabel") && object->property(kPrefix).isValid())
    return new PrefixedLabel(static_cast<QLabel*>(object));
  if (className == QLatin1String("hadanka::PictureBox")) {
    auto* box = static_cast<PictureBox*>(object);
    if (box->isButton()) return new PictureButton(box);
    if (box->property(kCellBox).isValid()) return new VisibleChildren(box, QAccessible::Client);
    return new VisibleChildren(box, QAccessible::Pane);
  }
  // The main window is a frame (not a filler) named by its title; the other windows are
  // dialogs.
  if (className == QLatin1String("hadanka::Form1"))
    return new VisibleChildren(static_cast<QWidget*>(object), QAccessible::Window);
  if (className == QLatin1String("hadanka::frmFile") ||
      className == QLatin1String("hadanka::frmSet") ||
      className == QLatin1String("hadanka::frmHelp") ||
      className == QLatin1String("hadanka::frmMessage"))
    return new VisibleChildren(static_cast<QWidget*>(object), QAccessible::Dialog);
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)installed;
}

QString CellAccessibleName(const QString& letter, int index) {
  return (letter.isEmpty() ? QStringLiteral("prázdné") : letter) + QStringLiteral(" ") +
         QString::number(index + 1);
}

QString LettersText(int count) {
  return Counted(count, QStringLiteral("písmeno"), QStringLiteral("písmena"),
                 QStringLiteral("písmen"));
}

void SetAccessibleDetail(QLabel* label, NameDetail detail) {
  NameDetails().insert(label, std::move(detail));
  QObject::connect(label, &QObject::destroyed, [label] { NameDetails().remove(label); });
}

void SetCellAccessibility(QWidget* box, QLabel* letter, int index) {
  box->setProperty(kCellBox, true);
  box->setAccessibleName(QString());
  letter->setProperty(kCellIndex, index);
}

void SetAccessiblePrefix(QLabel* label, const QString& prefix, const QString& whenEmpty) {
  label->setProperty(kPrefix, prefix);
  label->setProperty(kWhenEmpty, whenEmpty);
}

}  // namespace hadanka
