/*
 * Keeps every released array block in a request list and passes it on to one replaceable releaser
 * callback. A block is recorded even when no releaser is set.
 */
#include <runtime/core_library.h>

namespace runtime {
namespace {
std::function<void(uint32_t)>& Releaser() {
  // This object is never destroyed, so it stays usable during static teardown.
  static auto* releaser = new std::function<void(uint32_t)>;
  return *releaser;
}
}  // namespace

std::vector<uint32_t>& UnDimRequests() {
  static auto* requests = new std::vector<uint32_t>;
  return *requests;
}

void SetArrayReleaser(std::function<void(uint32_t block)> releaser) { Releaser() = std::move(releaser); }

void ReleaseArrayBlock(uint32_t block) {
  UnDimRequests().push_back(block);
  if (Releaser()) Releaser()(block);
}

}  // namespace runtime
