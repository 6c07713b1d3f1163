// SPDX-License-Identifier: GPL-3.0-or-later
// The audio output through the real ALSA code path: the test's own ALSA configuration makes
// the default PCM the file plugin over the null PCM, so the bytes ALSA took can be compared
// with what the capture device records of the same stream.
#include <stdlib.h>

#include "tests/engine/audio/AudioFixture.h"
#include "tests/support/AlsaFileDevice.h"

namespace mluvix::testing {
namespace {

class AlsaOutput : public AudioFixture {};

TEST_F(AlsaOutput, AlsaPlaysTheSameBytesAsTheCaptureDevice) {
  const auto raw = mluvix::testing::useAlsaFileDevice("alsa-engine");

  const SampleSeq first = word(7000, 1), second = word(2500, 2);
  auto speak = [&] {
    submit(first);
    engine_.queue.PendingSamples = second;  // appended to the running stream
    runToIdle();
  };
  SelectAudioDevice(engine_, "default", false);
  speak();
  EXPECT_EQ(engine_.audio.StreamsOpened, 1u);
  captureTo("alsa-reference.wav", platform::waveout::Pace::Fast);
  speak();

  const auto reference = capturedBytes(capture_);
  EXPECT_EQ(reference, bytesOf({first, second}));
  const auto played = readFile(raw);
  // The file plugin may pad the end of the stream to a whole period with silence.
  ASSERT_GE(played.size(), reference.size());
  EXPECT_TRUE(std::equal(reference.begin(), reference.end(), played.begin()));
  for (std::size_t i = reference.size(); i < played.size(); ++i) ASSERT_EQ(played[i], 0) << i;
}

}  // namespace
}  // namespace mluvix::testing
