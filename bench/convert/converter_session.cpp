/*
 * Inside the block callback, records the block's byte count and how far heap use has grown since
 * just before Convert.
 */
#include "converter_session.h"

#include "heap_counter.h"

bool ConverterSession::ConvertOnce(const std::string& model, uint32_t* size, size_t* held) {
  const size_t before = heap::InUse();
  return library_.ConvertOnce(model, [&](const unsigned char*, uint32_t bytes) {
    if (held) *held = heap::InUse() - before;
    if (size) *size = bytes;
  });
}
