#include "layer_share.h"

#include <execinfo.h>
#include <link.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace layer {
namespace {

// The layer's loaded segments, found once.
struct Range {
  uintptr_t begin = 0, end = 0;
};
constexpr int kMaxRanges = 8;
Range gRanges[kMaxRanges];
int gRangeCount = 0;

std::atomic<uint64_t> gSamples{0};
std::atomic<uint64_t> gInLayer{0};
timer_t gTimer;
bool gArmed = false;

// Every 50 us of the clock: a few hundred samples in a tenth of a second.
constexpr long kIntervalNs = 50'000;

int NoteLayerSegments(dl_phdr_info* info, size_t, void*) {
  if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libOrvekPlatform")) return 0;
  for (int i = 0; i < info->dlpi_phnum && gRangeCount < kMaxRanges; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_LOAD || !(header.p_flags & PF_X)) continue;
    const uintptr_t begin = info->dlpi_addr + header.p_vaddr;
    gRanges[gRangeCount++] = Range{begin, begin + header.p_memsz};
  }
  return 1;
}

bool InLayer(const void* address) {
  const auto at = reinterpret_cast<uintptr_t>(address);
  for (int i = 0; i < gRangeCount; ++i)
    if (at >= gRanges[i].begin && at < gRanges[i].end) return true;
  return false;
}

// The unwinder finds objects without the loader's lock (glibc 2.35 and
// later), so a sample taken inside a library load does not wait on it.
void OnSample(int) {
  const int savedErrno = errno;
  void* frames[128];
  const int count = backtrace(frames, 128);
  bool layer = false;
  for (int i = 0; i < count && !layer; ++i) layer = InLayer(frames[i]);
  gSamples.fetch_add(1, std::memory_order_relaxed);
  if (layer) gInLayer.fetch_add(1, std::memory_order_relaxed);
  errno = savedErrno;
}

}  // namespace

bool StartSampling() {
  if (gRangeCount == 0) dl_iterate_phdr(NoteLayerSegments, nullptr);
  if (gRangeCount == 0 || gArmed) return false;
  // The first backtrace loads the unwinder; not inside a signal.
  void* warm[2];
  backtrace(warm, 2);
  gSamples = 0;
  gInLayer = 0;
  struct sigaction action = {};
  action.sa_handler = OnSample;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGPROF, &action, nullptr) != 0) return false;
  sigevent event = {};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = SIGPROF;
  event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
  if (timer_create(CLOCK_MONOTONIC, &event, &gTimer) != 0) return false;
  itimerspec every = {};
  every.it_interval.tv_nsec = kIntervalNs;
  every.it_value.tv_nsec = kIntervalNs;
  if (timer_settime(gTimer, 0, &every, nullptr) != 0) {
    timer_delete(gTimer);
    return false;
  }
  gArmed = true;
  return true;
}

Share StopSampling() {
  if (gArmed) {
    timer_delete(gTimer);
    gArmed = false;
  }
  signal(SIGPROF, SIG_IGN);
  return Share{gSamples.load(), gInLayer.load()};
}

}  // namespace layer
