// SPDX-License-Identifier: GPL-3.0-or-later
// A host with an engine folder of its own and helpers to make App objects on it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "engine/api/App.h"

namespace mluvix::test {

namespace au = platform::automation;

// Gives each test its own EngineHost and folder. App objects are locals of the test body, so they
// are released before TearDown() destroys the host.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep test runs side by side out of each other's folder.
    folder_ = std::filesystem::temp_directory_path() /
              ("mluvix-app-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    host_ = std::make_unique<EngineHost>(folder_);
  }
  void TearDown() override {
    // The host goes first, while its folder still exists.
    host_.reset();
    std::filesystem::remove_all(folder_);
  }

  au::Ref<App> makeApp() {
    App* app = nullptr;
    au::Status s = App::Create(*host_, app);
    EXPECT_TRUE(s.ok()) << s.message;
    // Takes over the reference from Create() without adding one; an extra reference would keep the
    // engine running.
    return au::Ref<App>::adopt(app);
  }
  Engine& engine() { return host_->engine(); }

  std::filesystem::path folder_;
  std::unique_ptr<EngineHost> host_;
};

}  // namespace mluvix::test
