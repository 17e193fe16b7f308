// Tessary's exports: five commands over the one entity registry.
#include <cstdint>
#include <new>

#include <host/export.h>
#include <host/lifecycle.h>

#include "entity_references.h"

ORVEK_EXPORT int32_t AddReference(const char* entity);
ORVEK_EXPORT int32_t AddReferenceBlock(const char* entity, uint32_t size);
ORVEK_EXPORT void ReleaseReference(const char* entity, int32_t referenceID);
ORVEK_EXPORT void ResetReference(const char* entity);
ORVEK_EXPORT void ResetReferenceInitParam(const char* entity, uint32_t baseReferenceID, uint32_t maxReferenceID,
                                          uint32_t canReferenceIDReset);

namespace {

EntityRegistry g_registry;
void* g_coreData = nullptr;  // received, never read

// A null entity pointer names the empty entity, so no command reads through it.
EntityReferences& Lookup(const char* entity) { return g_registry[entity ? entity : ""]; }

// Running out of memory (a new entity's record, a longer list of given-back
// identifiers) fails the command as its numbering fails: ADD REFERENCE gives
// -1, the others do nothing. An operation that cannot allocate leaves its
// record as it was.
template <class Operation>
int32_t OrFailure(int32_t failure, Operation operation) noexcept {
  try {
    return operation();
  } catch (const std::bad_alloc&) {
    return failure;
  }
}

}  // namespace

int32_t AddReference(const char* entity) {
  return OrFailure(-1, [&] { return AcquireReferenceID(Lookup(entity)); });
}

int32_t AddReferenceBlock(const char* entity, uint32_t size) {
  return OrFailure(-1, [&] { return AcquireReferenceBlock(Lookup(entity), static_cast<int32_t>(size)); });
}

void ReleaseReference(const char* entity, int32_t referenceID) {
  OrFailure(0, [&] {
    ReleaseReferenceID(Lookup(entity), referenceID);
    return 0;
  });
}

void ResetReference(const char* entity) {
  OrFailure(0, [&] {
    ResetReferenceIDs(Lookup(entity));
    return 0;
  });
}

void ResetReferenceInitParam(const char* entity, uint32_t baseReferenceID, uint32_t maxReferenceID,
                             uint32_t canReferenceIDReset) {
  OrFailure(0, [&] {
    ::ResetReferenceInitParam(Lookup(entity), static_cast<int32_t>(baseReferenceID),
                              static_cast<int32_t>(maxReferenceID), static_cast<int32_t>(canReferenceIDReset));
    return 0;
  });
}

// One function that does nothing serves as Constructor and as Destructor.
extern "C" void TessaryLifecycle() {}
void Constructor() __attribute__((alias("TessaryLifecycle")));
void Destructor() __attribute__((alias("TessaryLifecycle")));

void ReceiveCoreDataPtr(void* coreData) { g_coreData = coreData; }
