// Stub: replaced by the voice database.
#include "engine/voice/VoiceDatabase.h"

namespace mluvix {
void LoadVoice(VoiceDatabase&, VoiceParameters&, const std::filesystem::path&, std::u16string_view) {}
void LoadVoiceFiles(VoiceDatabase&, VoiceParameters&, const std::filesystem::path&,
                    const std::filesystem::path&) {}
bool UnitExists(const VoiceDatabase&, std::u16string_view) { return false; }
void GetUnitSamples(const VoiceDatabase&, std::u16string_view, SampleSeq&) {}
bool FileExists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}
}  // namespace mluvix
