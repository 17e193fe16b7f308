// The exports the runtime calls around a command plug-in's commands: after
// load, `Constructor`; before the first command that needs it,
// `ReceiveCoreDataPtr`; before unload, `Destructor`. A plug-in defines those
// it has.
#pragma once

#include <host/export.h>

ORVEK_EXPORT void Constructor();
ORVEK_EXPORT void Destructor();
ORVEK_EXPORT void ReceiveCoreDataPtr(void* coreData);

// Decorated names as callers (GetProcAddress, the runtime) spell them.
inline constexpr const char kConstructorExport[] = "?Constructor@@YAXXZ";
inline constexpr const char kDestructorExport[] = "?Destructor@@YAXXZ";
inline constexpr const char kReceiveCoreDataPtrExport[] = "?ReceiveCoreDataPtr@@YAXPAX@Z";
