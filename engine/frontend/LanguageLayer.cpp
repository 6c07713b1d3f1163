#include "engine/frontend/LanguageLayer.h"

#include "engine/Engine.h"
#include "engine/startup/DataFolders.h"

namespace mluvix {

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
    f.slovakLayer = LoadDictionary(file);
    std::erase_if(f.slovakLayer, [](const DictionaryEntry& e) { return e.Key.empty(); });
  }
  // The engine's own dictionary (the user's and the shipped one) stays as it was loaded.
  if (f.language == "cs") f.withoutLayer = f.dictionary;
  f.dictionary = f.withoutLayer;
  if (wanted == "sk")
    f.dictionary.insert(f.dictionary.begin(), f.slovakLayer.begin(), f.slovakLayer.end());
  f.language = wanted;
  return true;
}

}  // namespace mluvix
