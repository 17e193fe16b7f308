// Declaring the functions a library exports to the runtime.
#pragma once

// On Linux the version script picks the exports, on Windows the .def file
// made from the same list; the attribute keeps every other symbol hidden in
// the ELF build.
#define ORVEK_EXPORT extern "C" __attribute__((visibility("default")))

#define ORVEK_STRINGIFY_TOKENS(x) #x
#define ORVEK_STRINGIFY(x) ORVEK_STRINGIFY_TOKENS(x)

// Gives an export its decorated name. ELF symbol names cannot hold "@", so the
// name is written with "$" for each "@" ("?GetArraySize$$YAHPAK$Z"); the
// platform's GetProcAddress applies the same mapping to the names callers use.
// On Windows the symbol keeps the "$" spelling and carries the toolchain's
// label prefix ("_" on i686), which the .def file expects of every internal
// name; the .def exports it under the name with "@".
#define ORVEK_DECORATED(elfName) __asm__("\"" ORVEK_STRINGIFY(__USER_LABEL_PREFIX__) elfName "\"")
