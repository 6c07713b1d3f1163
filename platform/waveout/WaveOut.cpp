// SPDX-License-Identifier: GPL-3.0-or-later
// The wave-out operations over the handle table, and the part of every device that does not
// depend on its back end: the queue of written headers, reset and the notices.
#include "platform/waveout/WaveOut.h"

#include <cstdlib>
#include <map>
#include <utility>

#include "platform/waveout/Device.h"

namespace platform::waveout {

namespace detail {

namespace {

// A function-local static is built at its first use, and the language runs that construction once
// even when two threads arrive together, so a failing open on any thread can store its text.
std::mutex& errorMutex() {
  static std::mutex m;
  return m;
}
std::map<Result, std::string>& errorTexts() {
  static std::map<Result, std::string> texts;
  return texts;
}

}  // namespace

// Texts are kept per result code for the whole process, not per device: a later failure with the
// same code replaces the text, and errorText() prefers it to the standard wording from then on.
void setErrorText(Result result, std::string text) {
  std::lock_guard lock(errorMutex());
  errorTexts()[result] = std::move(text);
}

Device::Device(DeviceHandle handle, const WaveFormat& format, Notify notify)
    : handle_(handle), format_(format), notify_(std::move(notify)) {}

Device::~Device() = default;

// A step apart from the constructor, since open() takes it only once the back end has opened
// without error. The thread holds a bare pointer to this device, so it must be joined before the
// device goes.
void Device::startWriter() {
  writer_ = std::thread([this] { run(); });
}

// quit_ changes under mu_, so a thread between testing its condition and going to sleep cannot
// miss the wake-up. It also ends the waits in reset() and step(). The joinable() test allows a
// second call, or one without a started writer; the writer itself must not call this, as it would
// join itself.
void Device::stopWriter() {
  {
    std::lock_guard lock(mu_);
    quit_ = true;
  }
  cv_.notify_all();
  if (writer_.joinable()) writer_.join();
}

Result Device::write(WaveHeader* header) {
  if (std::string why; failedOnWrite(why)) {
    setErrorText(MMSYSERR_ERROR, std::move(why));
    return MMSYSERR_ERROR;
  }
  {
    std::lock_guard lock(mu_);
    std::uint32_t f = header->flags.load(std::memory_order_acquire);
    if (!(f & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (f & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    header->flags.store((f | WHDR_INQUEUE) & ~WHDR_DONE, std::memory_order_release);
    if (dry_ || behindOnWrite()) {
      ++underruns_;
      dry_ = false;
      spellCounted_ = true;
    }
    queue_.push_back(header);
  }
  cv_.notify_all();
  return MMSYSERR_NOERROR;
}

// Enters and leaves with the lock held, but frees it while the back end drops its sound. resetGen_
// is read after relocking, so if generation 4 arrives while 3 is being dropped, both are
// acknowledged at once.
void Device::acknowledgeReset(std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  dropOnWriter();
  lock.lock();
  ackGen_ = resetGen_;
  cv_.notify_all();
}

Result Device::reset() {
  std::deque<WaveHeader*> returned;
  {
    std::unique_lock lock(mu_);
    // The headers leave the queue before the writer hears of the reset, so that no header
    // still waiting can start to play after the writer lets go of the one it holds: nothing is
    // handed to the back end once reset() has returned.
    returned.swap(queue_);
    // Leftover credits would let buffers written after the reset play without a new step(), and a
    // leftover dry_ would count the first of them as an underrun.
    credits_ = 0;
    dry_ = false;
    spellCounted_ = false;
    // Each reset waits for its own generation or a later one, so several callers can wait
    // together. The change also releases a step() whose buffers have just been taken away.
    const std::uint64_t gen = ++resetGen_;
    cv_.notify_all();
    // The writer lets go of the header it holds (and the back end drops what it has) before
    // it acknowledges.
    cv_.wait(lock, [&] { return ackGen_ >= gen || quit_; });
  }
  cv_.notify_all();
  // Done without mu_ and on the calling thread, in queue order, so a slow callback does not block
  // other users of the device.
  for (WaveHeader* h : returned) complete(h);
  return MMSYSERR_NOERROR;
}

bool Device::anyQueued() {
  std::lock_guard lock(mu_);
  return !queue_.empty();
}

// The count is cut to what is queued: asking for 5 with 2 waiting adds 2 credits and waits until
// completed_ has risen by 2. Zero, a negative count or an empty queue returns 0 without waiting.
int Device::step(int count) {
  std::unique_lock lock(mu_);
  const int n = std::min<int>(count, static_cast<int>(queue_.size()));
  if (n <= 0) return 0;
  const std::uint64_t target = completed_ + static_cast<std::uint64_t>(n);
  const std::uint64_t gen = resetGen_;
  credits_ += n;
  cv_.notify_all();
  // The writer counts a buffer as completed only after its notice is posted, so the caller
  // finds every notice waiting. (The queue empties before that: it is no sign of the end.)
  cv_.wait(lock, [&] { return completed_ >= target || resetGen_ != gen || quit_; });
  return n;
}

std::uint32_t Device::underruns() {
  std::lock_guard lock(mu_);
  return underruns_;
}

// Takes no lock, so the caller must hold mu_. If write() has counted the gap, the first call only
// clears the mark, and the next call counts again.
void Device::starved() {
  if (!spellCounted_) ++underruns_;
  spellCounted_ = false;
}

// reset() may have emptied the queue while this header was in use. False then means that reset()
// completes the header, and completing it here too would send two notices. The caller must hold
// mu_.
bool Device::popFront(WaveHeader* expected) {
  if (queue_.empty() || queue_.front() != expected) return false;
  queue_.pop_front();
  return true;
}

// The flags change before either notice goes out, so a client woken by one can unprepare or write
// the header again at once. Example: 0x12 becomes 0x03. The release store pairs with the acquire
// load in inQueue().
void Device::complete(WaveHeader* header) {
  std::uint32_t f = header->flags.load(std::memory_order_acquire);
  header->flags.store((f & ~WHDR_INQUEUE) | WHDR_DONE, std::memory_order_release);
  if (notify_.callback) notify_.callback(header);
  if (notify_.target)
    notify_.target.post(MM_WOM_DONE, handle_, reinterpret_cast<std::intptr_t>(header));
}

}  // namespace detail

namespace {

using detail::Device;

// The mutex guards both the counter and the map. Counting starts at 1, which leaves 0 free to mean
// no device.
struct Table {
  std::mutex mutex;
  DeviceHandle next = 1;
  std::map<DeviceHandle, std::shared_ptr<Device>> devices;
};

Table& table() {
  static Table t;
  return t;
}

// The returned pointer shares ownership, so a close() on another thread cannot destroy the device
// in the middle of a call; whoever lets go last destroys it.
std::shared_ptr<Device> find(DeviceHandle handle) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.devices.find(handle);
  return it == t.devices.end() ? nullptr : it->second;
}

// The derived fields must agree with the basic ones. Example: 16-bit stereo at 22,050 Hz needs
// blockAlign 2 * 16 / 8 = 4 and avgBytesPerSec 22,050 * 4 = 88,200.
bool validFormat(const WaveFormat& f) {
  if (f.formatTag != 1 || f.channels == 0 || f.samplesPerSec == 0) return false;
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
  if (f.blockAlign != f.channels * f.bitsPerSample / 8) return false;
  return f.avgBytesPerSec == f.samplesPerSec * f.blockAlign;
}

}  // namespace

Result open(DeviceHandle* handle, const DeviceSpec& device, const WaveFormat& format,
            Notify notify) {
  if (!handle) return MMSYSERR_INVALPARAM;
  *handle = 0;
  if (!validFormat(format)) {
    detail::setErrorText(WAVERR_BADFORMAT, "The sound format is not supported.");
    return WAVERR_BADFORMAT;
  }
  DeviceHandle h = 0;
  {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    // The number is taken before the back end opens because the device carries it in its notices.
    // A failed open uses up its number, and the table stays unlocked during the opening itself.
    h = t.next++;
  }
  std::unique_ptr<Device> dev;
  Result r = MMSYSERR_NOERROR;
  const std::string& name = device.name;
  // "null" must match in full, while the prefixes are cut off: "wav:/tmp/a.wav" passes on
  // "/tmp/a.wav". Any other name goes to ALSA, which is given no pace.
  if (name == "null")
    r = detail::openNull(h, device.pace, format, std::move(notify), dev);
  else if (name.starts_with(kOwnerPrefix))
    r = detail::openOwner(h, name.substr(kOwnerPrefix.size()), device.pace, format,
                          std::move(notify), dev);
  else if (name.starts_with(kCapturePrefix))
    r = detail::openCapture(h, name.substr(kCapturePrefix.size()), device.pace, format,
                            std::move(notify), dev);
  else
    r = detail::openAlsa(h, name.empty() ? "default" : name, format, std::move(notify), dev);
  if (r != MMSYSERR_NOERROR) return r;
  dev->startWriter();
  {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.devices.emplace(h, std::shared_ptr<Device>(std::move(dev)));
  }
  *handle = h;
  return MMSYSERR_NOERROR;
}

Result prepareHeader(DeviceHandle handle, WaveHeader* header) {
  if (!find(handle)) return MMSYSERR_INVALHANDLE;
  if (!header || !header->data) return MMSYSERR_INVALPARAM;
  std::uint32_t f = header->flags.load(std::memory_order_acquire);
  // A repeated prepare succeeds and changes nothing, so WHDR_DONE also stays as it was.
  if (f & WHDR_PREPARED) return MMSYSERR_NOERROR;
  header->flags.store((f | WHDR_PREPARED) & ~WHDR_DONE, std::memory_order_release);
  return MMSYSERR_NOERROR;
}

Result unprepareHeader(DeviceHandle handle, WaveHeader* header) {
  if (!find(handle)) return MMSYSERR_INVALHANDLE;
  if (!header) return MMSYSERR_INVALPARAM;
  std::uint32_t f = header->flags.load(std::memory_order_acquire);
  if (f & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->flags.store(f & ~WHDR_PREPARED, std::memory_order_release);
  return MMSYSERR_NOERROR;
}

Result write(DeviceHandle handle, WaveHeader* header) {
  auto dev = find(handle);
  if (!dev) return MMSYSERR_INVALHANDLE;
  if (!header || !header->data) return MMSYSERR_INVALPARAM;
  return dev->write(header);
}

Result reset(DeviceHandle handle) {
  auto dev = find(handle);
  if (!dev) return MMSYSERR_INVALHANDLE;
  return dev->reset();
}

// Locks the table first and then, through anyQueued(), the device. The entry is erased under the
// lock so new calls fail at once, but the device is released after it, because joining the writer
// would otherwise hold up calls on other devices.
Result close(DeviceHandle handle) {
  std::shared_ptr<Device> dev;
  {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.devices.find(handle);
    if (it == t.devices.end()) return MMSYSERR_INVALHANDLE;
    if (it->second->anyQueued()) return WAVERR_STILLPLAYING;
    dev = std::move(it->second);
    t.devices.erase(it);
  }
  dev.reset();  // joins the writer and closes the back end
  return MMSYSERR_NOERROR;
}

std::uint32_t underrunCount(DeviceHandle handle) {
  auto dev = find(handle);
  return dev ? dev->underruns() : 0;
}

int stepDevice(DeviceHandle handle, int count) {
  auto dev = find(handle);
  return dev ? dev->step(count) : 0;
}

// A stored text wins over the wording below and is returned as a copy, so a later setErrorText()
// cannot change it. MMSYSERR_ERROR has no case of its own and ends in the default.
std::string errorText(Result result) {
  {
    std::lock_guard lock(detail::errorMutex());
    auto it = detail::errorTexts().find(result);
    if (it != detail::errorTexts().end()) return it->second;
  }
  switch (result) {
    case MMSYSERR_NOERROR:
      return "The command was carried out.";
    case MMSYSERR_BADDEVICEID:
      return "The sound device does not exist.";
    case MMSYSERR_ALLOCATED:
      return "The sound device is already in use.";
    case MMSYSERR_INVALHANDLE:
      return "The sound device handle is not valid.";
    case MMSYSERR_NODRIVER:
      return "There is no sound device.";
    case MMSYSERR_NOMEM:
      return "There is not enough memory for the sound device.";
    case MMSYSERR_INVALPARAM:
      return "An invalid parameter was passed to the sound device.";
    case WAVERR_BADFORMAT:
      return "The sound format is not supported.";
    case WAVERR_STILLPLAYING:
      return "The sound device is still playing.";
    case WAVERR_UNPREPARED:
      return "The buffer header is not prepared.";
    default:
      return "An unknown sound device error occurred.";
  }
}

std::string deviceNameFromEnvironment() {
  // getenv() returns null for an unset variable, which std::string must not be given. open() turns
  // the resulting empty name into "default".
  const char* v = std::getenv("MLUVIX_AUDIO_DEVICE");
  return v ? std::string(v) : std::string();
}

}  // namespace platform::waveout
