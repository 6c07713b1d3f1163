// SPDX-License-Identifier: GPL-3.0-or-later
// Replays every stored input of one fuzz target through its harness: the seeds and the inputs a
// fuzzer once found (each of which faulted before its fix). A harness that meets a broken
// property traps, which fails the test with the input's name on standard error.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

std::vector<std::filesystem::path> storedInputs() {
  std::vector<std::filesystem::path> files;
  const std::string folders = FUZZ_INPUT_FOLDERS;
  std::size_t at = 0;
  while (at <= folders.size()) {
    std::size_t colon = folders.find(':', at);
    if (colon == std::string::npos) colon = folders.size();
    const std::filesystem::path folder = folders.substr(at, colon - at);
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
      if (e.is_regular_file()) files.push_back(e.path());
    at = colon + 1;
  }
  return files;
}

// FUZZ_SUITE names the target (FuzzReplay_queue_cut), so that each target has a test of its own
// name.
TEST(FUZZ_SUITE, EveryStoredInputPassesTheHarness) {
  if (LLVMFuzzerInitialize) {
    int argc = 0;
    char** argv = nullptr;
    LLVMFuzzerInitialize(&argc, &argv);
  }
  const auto files = storedInputs();
  EXPECT_FALSE(files.empty()) << "no seed inputs in " << FUZZ_INPUT_FOLDERS;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::cerr << "input " << file.filename().string() << "\n";
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
}

}  // namespace
