// Declaring the functions a library exports to the runtime.
#pragma once

// An export is an extern "C" function under a plain C name; the build gives it
// the name callers use. The library's export list (cmake/OrvekPlugin.cmake)
// names each decorated export ("?GetArraySize@@YAHPAK@Z") and the function it
// is: on Linux the linker defines the decorated symbol at the function (with
// "$" for each "@", which ELF names cannot hold; the platform's GetProcAddress
// applies the same mapping) and the version script exports it alone, on
// Windows the .def file made from the same list exports the function under
// its decorated name. Neither needs anything of the compiler but the C name.
// The attribute keeps every other symbol hidden in the ELF build.
#define ORVEK_EXPORT extern "C" __attribute__((visibility("default")))
