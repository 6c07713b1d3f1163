// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/frontend/LanguageLayer.h"

#include "engine/Engine.h"
#include "engine/startup/DataFolders.h"

namespace mluvix {

// Switches the word dictionary between Czech, used as it was loaded, and Slovak, which puts the
// entries of a second file in front of it. The search stops at the first entry that applies, so
// the Slovak ones win. The Slovak layer is kept for later switches, and withoutLayer holds the
// plain dictionary to go back to.
std::filesystem::path LanguageLayerFile(const std::filesystem::path& engineFolder,
                                        std::string_view language) {
  if (language == "sk") return ShippedDataFolder(engineFolder) / "dict-sk.def";
  return {};
}

bool SelectLanguageLayer(Engine& engine, std::string_view language) {
  FrontEndState& f = engine.frontend;
  const std::string wanted = language.empty() ? "cs" : std::string(language);
  if (wanted == f.language) return true;
  if (wanted != "cs" && wanted != "sk") return false;
  if (wanted == "sk" && f.slovakLayer.empty()) {
    const std::filesystem::path file = LanguageLayerFile(engine.EnginePath, "sk");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    f.slovakLayer = DictionaryTable{};
    f.slovakLayer.appendMatching(LoadDictionary(file));
  }
  // The engine's own dictionary (the user's and the shipped one) stays as it was loaded.
  if (f.language == "cs") f.withoutLayer = f.dictionary;
  if (wanted == "sk") {
    DictionaryTable layered = f.slovakLayer;
    // A copy is passed because appendMatching may move out of its argument, and withoutLayer is
    // still needed for the return to "cs".
    layered.appendMatching(DictionaryTable(f.withoutLayer));
    if (layered.empty()) layered.push_back(DictionaryEntry{});  // never matches
    f.dictionary = std::move(layered);
  } else {
    f.dictionary = f.withoutLayer;
  }
  f.language = wanted;
  return true;
}

}  // namespace mluvix
