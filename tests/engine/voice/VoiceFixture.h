// SPDX-License-Identifier: GPL-3.0-or-later
// Small voices written by tests: N.idx and N.vce built record by record in a temporary
// folder. Shared by the tests of every part of the engine that needs a voice.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/text/Text.h"

namespace mluvix::testing {

class VoiceFixture {
 public:
  // A unit whose samples are appended to the sample store.
  VoiceFixture& unit(std::u16string_view name, std::vector<std::int16_t> samples) {
    const auto start = static_cast<std::int32_t>(store_.size());
    store_.insert(store_.end(), samples.begin(), samples.end());
    return record(name, start, static_cast<std::int32_t>(samples.size()));
  }
  // A unit of n samples valued 1, 2, 3, ... (so that tests can tell units apart).
  VoiceFixture& unitOfLength(std::u16string_view name, int n) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) s[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(k + 1);
    return unit(name, std::move(s));
  }
  // A unit and its pitch-mark entry "!" + name.
  VoiceFixture& voiced(std::u16string_view name, int n, std::vector<std::int16_t> marks) {
    unitOfLength(name, n);
    return unit(std::u16string(u"!") + std::u16string(name), std::move(marks));
  }
  VoiceFixture& parameter(std::u16string_view key, std::int32_t value, std::int32_t count = 0) {
    return record(key, value, count);
  }
  // Any record as the file would hold it.
  VoiceFixture& record(std::u16string_view name, std::int32_t start, std::int32_t count) {
    return rawRecord(platform::text::toCp1250(name), start, count);
  }
  VoiceFixture& rawRecord(std::string_view nameBytes, std::int32_t start, std::int32_t count) {
    putU16(static_cast<std::uint16_t>(nameBytes.size()));
    idx_.append(nameBytes);
    putI32(start);
    putI32(count);
    return *this;
  }
  // Bytes appended to the .idx as they stand (damaged files).
  VoiceFixture& rawIndexBytes(std::string_view bytes) {
    idx_.append(bytes);
    return *this;
  }
  VoiceFixture& rawSamples(std::vector<std::int16_t> samples) {
    store_.insert(store_.end(), samples.begin(), samples.end());
    return *this;
  }

  std::string indexBytes() const { return idx_; }
  std::string sampleBytes() const {
    std::string b;
    for (std::int16_t s : store_) {
      const auto u = static_cast<std::uint16_t>(s);
      b.push_back(static_cast<char>(u & 0xFF));
      b.push_back(static_cast<char>(u >> 8));
    }
    return b;
  }

  // Writes folder/name.idx and folder/name.vce; returns folder/name (without extension).
  std::filesystem::path write(const std::filesystem::path& folder, std::string_view name) const {
    std::filesystem::create_directories(folder);
    const std::filesystem::path base = folder / std::string(name);
    writeFile(base.string() + ".idx", indexBytes());
    writeFile(base.string() + ".vce", sampleBytes());
    return base;
  }

  static void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  void putU16(std::uint16_t v) {
    idx_.push_back(static_cast<char>(v & 0xFF));
    idx_.push_back(static_cast<char>(v >> 8));
  }
  void putI32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k) idx_.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
  }

  std::string idx_;
  std::vector<std::int16_t> store_;
};

// The folder of this test process's files; removed when the process ends.
inline const std::filesystem::path& testRoot() {
  struct Root {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("mluvix-test-" + std::to_string(::getpid()));
    ~Root() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Root root;
  return root.path;
}

// A fresh, empty folder for one test, under the system's temporary folder.
inline std::filesystem::path freshFolder(std::string_view tag) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string leaf = std::string(tag) + "-" + info->test_suite_name() + "-" + info->name();
  for (char& c : leaf) {
    if (c == '/') c = '_';
  }
  const std::filesystem::path dir = testRoot() / leaf;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace mluvix::testing
