/*
 * Loads the core runtime library and, when it and its GetGlobPtr export exist, keeps the returned
 * word as the block's address; otherwise it stays null.
 */
#include <host/core_link.h>
#include <host/export_address.h>

#include <host/word_pointer.h>

CoreLink::CoreLink() : library_("OrvekCore.dll") {
  if (!library_.Handle()) return;
  auto getGlobPtr = ExportAs<uint32_t (*)()>(GetProcAddress(library_.Handle(), "?GetGlobPtr@@YAKXZ"));
  if (getGlobPtr) core_ = WordToPointer(getGlobPtr());
}
