// Stub: replaced by the settings file.
#include "engine/settings/Setting.h"

namespace mluvix {
void cSetting::Init(const std::string& a, const std::string& b) {
  sPathDefult_ = a;
  sPathApp_ = b;
}
void cSetting::SaveSetting() {}
}  // namespace mluvix
