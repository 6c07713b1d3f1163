// SPDX-License-Identifier: GPL-3.0-or-later
#include "integration/speechd/TimeScale.h"

#include <sonic.h>

#include <algorithm>
#include <cmath>

namespace mluvix::speechd {

namespace {
// Feeds 16-bit mono samples through a sonic stream that is made when first needed and ended by a
// new configuration, a change of rate, a flush or a reset. process writes the samples in slices
// and drains what sonic has ready after each, and flush pushes out the tail. drain and
// destroyStream take no lock themselves, because configure, process, flush and reset call them
// with the non-recursive mu_ already held.
sonicStream asStream(void* p) {
  return static_cast<sonicStream>(p);
}
bool unchanged(double speed) {
  return std::abs(speed - 1.0) < 1e-6;
}
}  // namespace

TimeScale::~TimeScale() {
  destroyStream();
}

void TimeScale::destroyStream() {
  if (stream_) sonicDestroyStream(asStream(stream_));
  stream_ = nullptr;
  streamRate_ = 0;
}

void TimeScale::configure(double speed, bool silent) {
  std::lock_guard lock(mu_);
  // Zero, a negative speed and NaN all fail this comparison and become normal speed.
  speed_ = speed > 0 ? speed : 1.0;
  silent_ = silent;
  destroyStream();
}

void TimeScale::process(const std::int16_t* samples, std::size_t count, int sampleRate,
                        std::vector<std::int16_t>& out) {
  std::lock_guard lock(mu_);
  if (unchanged(speed_) || sampleRate <= 0) {
    if (silent_)
      out.insert(out.end(), count, 0);
    else
      out.insert(out.end(), samples, samples + count);
    return;
  }
  // A stream is created for one sample rate, so another rate needs a new one.
  if (stream_ && streamRate_ != sampleRate) destroyStream();
  if (!stream_) {
    stream_ = sonicCreateStream(sampleRate, 1);
    if (!stream_) {
      out.insert(out.end(), samples, samples + count);  // no memory: the sound as it is
      return;
    }
    streamRate_ = sampleRate;
    sonicSetSpeed(asStream(stream_), static_cast<float>(speed_));
    sonicSetQuality(asStream(stream_), 1);  // every period searched, not a sampled guess
  }
  // sonic takes a non-const buffer it does not change; in slices that fit its int count.
  std::vector<short> copy(samples, samples + count);
  for (std::size_t done = 0; done < copy.size();) {
    // 2,500,000 samples go in as 1,048,576, 1,048,576 and 402,848.
    const int n = static_cast<int>(std::min<std::size_t>(copy.size() - done, 1 << 20));
    sonicWriteShortToStream(asStream(stream_), copy.data() + done, n);
    done += static_cast<std::size_t>(n);
    drain(out);
  }
}

void TimeScale::drain(std::vector<std::int16_t>& out) {
  const int available = sonicSamplesAvailable(asStream(stream_));
  if (available <= 0) return;
  const std::size_t at = out.size();
  // Room is made for all that is available, then cut back to what was really read, so out never
  // ends in unread filler.
  out.resize(at + static_cast<std::size_t>(available));
  const int got = sonicReadShortFromStream(asStream(stream_), out.data() + at, available);
  out.resize(at + static_cast<std::size_t>(std::max(got, 0)));
  // Only the part appended here is zeroed; what the caller already had in out stays.
  if (silent_) std::fill(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), 0);
}

int TimeScale::flush(std::vector<std::int16_t>& out) {
  std::lock_guard lock(mu_);
  if (!stream_) return 0;
  // Saved first, because destroyStream sets streamRate_ to 0.
  const int rate = streamRate_;
  sonicFlushStream(asStream(stream_));
  drain(out);
  destroyStream();  // the next sound starts a stream of its own
  return rate;
}

void TimeScale::reset() {
  std::lock_guard lock(mu_);
  destroyStream();
}

}  // namespace mluvix::speechd
