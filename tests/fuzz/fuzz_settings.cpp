// SPDX-License-Identifier: GPL-3.0-or-later
// vetra.ini: the input is the file. Nothing is lost on a round trip: the values read, saved
// and read again are the values first read, and a second save changes nothing more. A key of a
// section of its own, written through the profile layer, reads back as written and leaves the
// settings as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/settings/Setting.h"
#include "platform/profile/Profile.h"
#include "platform/text/Text.h"
#include "tests/fuzz/FuzzFiles.h"

namespace {

struct Values {
  std::int64_t size, fc, bc, active;
  std::u16string voice;
  bool operator==(const Values&) const = default;
};

Values read(const std::string& file) {
  mluvix::cSetting s;
  s.Init(file, "");
  return {s.InfoTextSize(), s.InfoTextFC(), s.InfoTextBC(), s.InfoActive(), s.VoiceName()};
}

std::string contents(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file = (mluvix::fuzz::scratchFolder() / "vetra.ini").string();
  mluvix::fuzz::writeInput(file, data, size);
  const Values first = read(file);
  {
    mluvix::cSetting s;
    s.Init(file, "");
    s.SaveSetting();
  }
  // Every value read stands in the file already or is the default, so a save changes none,
  // except a negative one that is the system's value once written as its absolute value
  // (Active=-1 with a default of 1 is written as 1, the default, which is then left out).
  const Values second = read(file);
  const auto same = [](std::int64_t was, std::int64_t is) { return is == was || is == -was; };
  if (second.voice != first.voice || !same(first.size, second.size) || !same(first.fc, second.fc) ||
      !same(first.bc, second.bc) || !same(first.active, second.active))
    __builtin_trap();
  const std::string once = contents(file);
  {
    mluvix::cSetting s;
    s.Init(file, "");
    s.SaveSetting();
  }
  if (read(file) != second) __builtin_trap();
  if (contents(file) != once) __builtin_trap();

  const std::u16string value = platform::text::decodeUserFile(
      std::string_view(reinterpret_cast<const char*>(data), size < 64 ? size : 64));
  // A value as a caller hands one in: one line of printable text (a NUL would end it).
  bool printable = !value.empty() && value.front() > u' ' && value.back() > u' ';
  for (char16_t c : value) printable = printable && c >= u' ' && c != u'"';
  if (printable) {
    if (!platform::profile::writeString(file, u"FuzzOwn", u"Key", value)) return 0;
    const auto back = platform::profile::readString(file, u"fuzzown", u"KEY");
    if (!back || *back != value.substr(0, 1023)) __builtin_trap();
    if (read(file) != second) __builtin_trap();
  }
  return 0;
}
