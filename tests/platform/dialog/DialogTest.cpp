// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide message-box hook.
#include "platform/dialog/Dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace dialog = platform::dialog;

namespace {

TEST(Dialog, DefaultHandlerWritesTitleAndTextToStandardError) {
  testing::internal::CaptureStderr();
  dialog::showMessage("Load Error.", "Mluvix", dialog::Icon::Error);
  dialog::showMessage("No title.");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Mluvix: Load Error.\nNo title.\n");
}

TEST(Dialog, InstalledHandlerReceivesTheMessageAndCanBeRemoved) {
  struct Shown {
    std::string title, text;
    dialog::Icon icon;
  };
  std::vector<Shown> shown;
  const dialog::Handler before =
      dialog::setHandler([&](const std::string& title, const std::string& text, dialog::Icon icon) {
        shown.push_back({title, text, icon});
      });
  EXPECT_FALSE(before);  // the default is reported as no handler

  testing::internal::CaptureStderr();
  dialog::showMessage("Chyba zařízení", "Mluvix", dialog::Icon::Warning);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Mluvix");
  EXPECT_EQ(shown[0].text, "Chyba zařízení");
  EXPECT_EQ(shown[0].icon, dialog::Icon::Warning);

  // Removing returns the handler that was installed; the default is back.
  const dialog::Handler removed = dialog::setHandler({});
  EXPECT_TRUE(removed);
  testing::internal::CaptureStderr();
  dialog::showMessage("again");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "again\n");
  EXPECT_EQ(shown.size(), 1u);
}

TEST(Dialog, HandlerMayShowAnotherMessageAndReplaceItself) {
  // A real message box runs an event loop, in which other code can show a message or swap
  // the handler; neither may deadlock.
  int depth = 0;
  std::vector<std::string> texts;
  dialog::setHandler([&](const std::string&, const std::string& text, dialog::Icon) {
    texts.push_back(text);
    if (++depth == 1) {
      dialog::showMessage("nested");
      dialog::setHandler({});
    }
  });
  dialog::showMessage("outer");
  EXPECT_EQ(texts, (std::vector<std::string>{"outer", "nested"}));
  testing::internal::CaptureStderr();
  dialog::showMessage("default again");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "default again\n");
}

TEST(Dialog, MessagesFromAnotherThreadReachTheHandler) {
  std::atomic<int> count{0};
  dialog::setHandler([&](const std::string&, const std::string&, dialog::Icon) { ++count; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 100; ++i) dialog::showMessage("from a thread");
    });
  }
  // Replacing the handler while the threads show messages is safe.
  for (int i = 0; i < 100; ++i) {
    dialog::setHandler([&](const std::string&, const std::string&, dialog::Icon) { ++count; });
  }
  for (auto& thread : threads) thread.join();
  dialog::setHandler({});
  EXPECT_EQ(count.load(), 400);
}

}  // namespace
