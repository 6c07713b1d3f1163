// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/play/SpellingHintsData.h"

#include "game/speech/Module1.h"
#include "platform/files/InputFile.h"
#include "platform/text/Text.h"

namespace hadanka {
namespace {

// Both files are a few hundred kilobytes; far larger is not a file of ours.
constexpr std::size_t kMaxDataBytes = 16 * 1024 * 1024;

// Fills text only on success; on failure text stays as it was and error, if given, gets the Czech
// message.
bool readText(const QString& path, std::u16string& text, QString* error) {
  const std::string p = path.toStdString();
  const auto file = platform::files::readInputFile(p, kMaxDataBytes);
  if (!file.ok()) {
    if (error)
      *error = QString::fromStdString(platform::files::describeInCzech(p, file, kMaxDataBytes));
    return false;
  }
  text = platform::text::fromUtf8(file.bytes);
  return true;
}

}  // namespace

// The length is passed along because a view need not end in a zero character.
QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::u16string ToU16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

std::shared_ptr<const spelling::SpellingData> LoadSpellingData(const QString& folder,
                                                               QString* error) {
  auto data = std::make_shared<spelling::SpellingData>();
  const QString rulesPath = folder + QStringLiteral("/pravopis.txt");
  std::u16string rules, forms;
  // The || stops at the first file that fails, so error names that one and the other is not read.
  if (!readText(rulesPath, rules, error) ||
      !readText(folder + QStringLiteral("/tvary.txt"), forms, error))
    return nullptr;
  std::vector<std::string> problems;
  spelling::ReadRulesFile(rules, *data, &problems);
  // ReadRulesFile skips bad lines and carries on, but here a single one rejects the whole set;
  // only the first is reported.
  if (!problems.empty()) {
    if (error) *error = rulesPath + QStringLiteral(": ") + QString::fromStdString(problems.front());
    return nullptr;
  }
  spelling::ReadFormsFile(forms, *data);
  return data;
}

std::shared_ptr<const spelling::SpellingData> ShippedSpellingData(QString* error) {
  // Read once for each folder, a failure too: the game asks at every wrong letter.
  static QString folder;
  // Callers share ownership, so data they still hold survives a change of folder.
  static std::shared_ptr<const spelling::SpellingData> data;
  static QString lastError;
  const QString wanted = GameFolder() + QStringLiteral("/rady");
  // folder starts empty and wanted ends in "/rady", so the first call always loads.
  if (folder != wanted) {
    folder = wanted;
    // LoadSpellingData leaves its error alone on success, so an old folder's message would
    // otherwise remain.
    lastError.clear();
    data = LoadSpellingData(folder, &lastError);
    if (!data) qWarning("hadanka: spelling hints off: %s", qUtf8Printable(lastError));
  }
  // After a successful load this empties the caller's string.
  if (error) *error = lastError;
  return data;
}

}  // namespace hadanka
