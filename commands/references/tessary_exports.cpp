// Tessary's exports: five commands over the one entity registry.
#include <cstdint>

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

}  // namespace

int32_t AddReference(const char* entity) { return AcquireReferenceID(Lookup(entity)); }

int32_t AddReferenceBlock(const char* entity, uint32_t size) {
  return AcquireReferenceBlock(Lookup(entity), static_cast<int32_t>(size));
}

void ReleaseReference(const char* entity, int32_t referenceID) { ReleaseReferenceID(Lookup(entity), referenceID); }

void ResetReference(const char* entity) { ResetReferenceIDs(Lookup(entity)); }

void ResetReferenceInitParam(const char* entity, uint32_t baseReferenceID, uint32_t maxReferenceID,
                             uint32_t canReferenceIDReset) {
  ::ResetReferenceInitParam(Lookup(entity), static_cast<int32_t>(baseReferenceID),
                            static_cast<int32_t>(maxReferenceID), static_cast<int32_t>(canReferenceIDReset));
}

// One function that does nothing serves as Constructor and as Destructor.
extern "C" void TessaryLifecycle() {}
void Constructor() __attribute__((alias("TessaryLifecycle")));
void Destructor() __attribute__((alias("TessaryLifecycle")));

void ReceiveCoreDataPtr(void* coreData) { g_coreData = coreData; }
