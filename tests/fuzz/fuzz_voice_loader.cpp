// SPDX-License-Identifier: GPL-3.0-or-later
// Voice files as they might be damaged: the input is split into an .idx and a .vce part
// (the first byte picks the split), loaded, and every unit and a few fixed names are looked
// up. The loader must neither crash nor read outside the sample store.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/Samples.h"
#include "engine/voice/VoiceDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view all(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = all.size() * data[0] / 255;
  mluvix::VoiceDatabase db;
  mluvix::VoiceParameters params;
  mluvix::LoadVoiceBytes(db, params, all.substr(0, split), all.substr(split));

  mluvix::SampleSeq seq;
  for (const mluvix::UnitRecord& r : db.UnitIndex) {
    seq.assign(1, 0);
    mluvix::GetUnitSamples(db, r.Name, seq);
    if (seq.empty()) __builtin_trap();
    (void)mluvix::UnitExists(db, r.Name);
  }
  for (std::u16string_view name : {u"-", u"a", u"!a", u"ma", u""}) {
    seq.assign(1, 0);
    mluvix::GetUnitSamples(db, name, seq);
  }
  return 0;
}
