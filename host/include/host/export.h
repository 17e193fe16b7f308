// Declaring the functions a library exports to the runtime.
#pragma once

#define ORVEK_EXPORT extern "C" __attribute__((visibility("default")))

// Gives an export its decorated name. ELF symbol names cannot hold "@", so the
// name is written with "$" for each "@" ("?GetArraySize$$YAHPAK$Z"); the
// platform's GetProcAddress applies the same mapping to the names callers use.
#define ORVEK_DECORATED(elfName) __asm__("\"" elfName "\"")
