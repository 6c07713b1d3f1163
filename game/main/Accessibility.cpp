#include "game/main/Accessibility.h"

#include <QAccessibleWidget>
#include <QLabel>

#include "game/main/Pictures.h"

namespace hadanka {
namespace {

constexpr const char* kPrefix = "hadankaAccessiblePrefix";
constexpr const char* kWhenEmpty = "hadankaAccessibleWhenEmpty";

class PrefixedLabel final : public QAccessibleWidget {
 public:
  explicit PrefixedLabel(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    auto* label = static_cast<QLabel*>(widget());
    if (t == QAccessible::Name) {
      const QString shown = label->text().trimmed();
      const QString prefix = label->property(kPrefix).toString();
      if (shown == prefix) return prefix;  // the panel's own caption before a game starts
      return prefix + QStringLiteral(": ") +
             (shown.isEmpty() ? label->property(kWhenEmpty).toString() : shown);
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

QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (className == QLatin1String("QLabel") && object->property(kPrefix).isValid())
    return new PrefixedLabel(static_cast<QLabel*>(object));
  if (className == QLatin1String("hadanka::PictureBox")) {
    auto* box = static_cast<PictureBox*>(object);
    if (box->isButton()) return new PictureButton(box);
  }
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

void SetAccessiblePrefix(QLabel* label, const QString& prefix, const QString& whenEmpty) {
  label->setProperty(kPrefix, prefix);
  label->setProperty(kWhenEmpty, whenEmpty);
}

}  // namespace hadanka
