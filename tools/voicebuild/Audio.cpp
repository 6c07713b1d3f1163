// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/voicebuild/Audio.h"

#include <sndfile.h>
#include <soxr.h>

#include <cmath>
#include <stdexcept>

namespace mluvix::voice {

namespace {

// Turns sound files into mono samples and back through libsndfile, and changes their rate through
// libsoxr. checkRate and checkLength guard both ways in: readRecording applies them to the file's
// header, resample to its arguments. Failures leave as std::runtime_error, with the path or the
// word "resampling" in front.
void checkRate(int rate, const std::string& what) {
  if (rate < kMinRecordingRate || rate > kMaxRecordingRate) {
    throw std::runtime_error(what + ": sample rate " + std::to_string(rate) + " Hz outside " +
                             std::to_string(kMinRecordingRate) + ".." +
                             std::to_string(kMaxRecordingRate) + " Hz");
  }
}

// Call checkRate first: it rules out a rate of zero, by which this would divide. Exactly 120 s
// still passes, which at 48000 Hz is 5,760,000 frames.
void checkLength(double frames, int rate, const std::string& what) {
  if (frames / rate > kMaxRecordingSeconds) {
    throw std::runtime_error(what + ": " + std::to_string(static_cast<long long>(frames / rate)) +
                             " s long, more than " +
                             std::to_string(static_cast<int>(kMaxRecordingSeconds)) + " s");
  }
}

}  // namespace

Recording readRecording(const std::filesystem::path& path) {
  // libsndfile wants the format field zeroed before it opens a file for reading.
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  // With no handle to ask, the null argument fetches the error of the open that just failed.
  if (!f) throw std::runtime_error(path.string() + ": " + sf_strerror(nullptr));
  // Checked before anything is allocated: the header alone decides the sizes.
  try {
    checkRate(info.samplerate, path.string());
    checkLength(static_cast<double>(info.frames), info.samplerate, path.string());
    if (info.channels < 1 || info.channels > kMaxRecordingChannels) {
      throw std::runtime_error(path.string() + ": " + std::to_string(info.channels) + " channels");
    }
  } catch (...) {
    // The handle is a plain C pointer that no destructor closes, so it is closed before the error
    // travels on.
    sf_close(f);
    throw;
  }
  std::vector<double> frames(static_cast<std::size_t>(info.frames) *
                             static_cast<std::size_t>(info.channels));
  const sf_count_t got = sf_readf_double(f, frames.data(), info.frames);
  sf_close(f);
  Recording r;
  r.rate = info.samplerate;
  // Sized by what was really read, since a cut-off file can hold fewer frames than its header
  // declares.
  r.samples.resize(static_cast<std::size_t>(got));
  for (sf_count_t k = 0; k < got; ++k) {
    double sum = 0;
    for (int c = 0; c < info.channels; ++c) {
      // Channels are interleaved: in stereo, frame 3 sits at indexes 6 and 7.
      sum += frames[static_cast<std::size_t>(k * info.channels + c)];
    }
    // The mean, not the sum, keeps the result within full scale.
    r.samples[static_cast<std::size_t>(k)] = sum / info.channels;
  }
  return r;
}

void writeWav(const std::filesystem::path& path, const std::vector<double>& samples, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) throw std::runtime_error(path.string() + ": " + sf_strerror(nullptr));
  // Clipping instead of wrapping: libsndfile scales doubles without limiting them otherwise.
  sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  sf_writef_double(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
}

std::vector<double> resample(const std::vector<double>& in, int fromRate, int toRate) {
  checkRate(fromRate, "resampling");
  checkRate(toRate, "resampling");
  checkLength(static_cast<double>(in.size()), fromRate, "resampling");
  // Stands after the checks, so even input that is returned unchanged has to be within the bounds.
  if (fromRate == toRate || in.empty()) return in;
  const double ratio = static_cast<double>(toRate) / fromRate;
  // The spare 16 leave room for rounding: 48000 samples going from 48000 to 22050 Hz get 22066
  // places, and done later tells how many were filled.
  std::vector<double> out(static_cast<std::size_t>(std::ceil(in.size() * ratio)) + 16);
  std::size_t done = 0;
  soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
  soxr_quality_spec_t q = soxr_quality_spec(SOXR_VHQ, 0);
  soxr_error_t err = soxr_oneshot(fromRate, toRate, 1, in.data(), in.size(), nullptr, out.data(),
                                  out.size(), &done, &io, &q, nullptr);
  if (err) throw std::runtime_error(std::string("resampling failed: ") + err);
  out.resize(done);
  return out;
}

}  // namespace mluvix::voice
