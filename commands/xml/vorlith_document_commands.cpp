// LOAD XML, DELETE XML, XML EXIST and the error record queries.
#include <cstdio>
#include <new>
#include <string>

#include <host/core_string.h>
#include <platform_files.h>
#include <windows.h>

#include <host/final_path.h>
#include <host/x87_precision.h>

#include "fatal_check.h"
#include "vorlith_exports.h"
#include "vorlith_state.h"

namespace {

// The parse opens the file again itself; this only tells a missing file from
// a bad one. A URL is not a local file and so does not open. Only a regular
// file counts: a folder opens here as a stream but cannot be read, and a FIFO
// or a device would block the open.
bool FileCanBeOpened(const char* path) {
  if (!IsRegularFile(path, FILE_SHARE_READ)) return false;
  FILE* file = PathFopen(path, "r");
  if (!file) return false;
  std::fgetc(file);
  bool readable = !std::ferror(file);
  std::fclose(file);
  return readable;
}

}  // namespace

void LoadXML(const char* xmlFile, int32_t xmlNo, uint32_t ignoreWhitespaces) {
  // Xerces-C reads the numbers of schema values and facets with the C
  // runtime's strtod, which computes on the x87 unit: at the precision a
  // thread starts with, not at a device's 24 bits.
  X87DoublePrecision precision;
  const char* path = xmlFile ? xmlFile : "";
  CheckParser();
  if (!FileCanBeOpened(path)) {
    // Out of memory for the message, the box says what it can.
    std::string message;
    try {
      message = std::string("Could not open XML file: ") + path;
    } catch (const std::bad_alloc&) {
      message.clear();
    }
    FatalCheck(0, message.empty() ? "Could not open XML file: " : message.c_str());
  }
  CheckRange(xmlNo);
  EmptySlot(xmlNo);
  std::unique_ptr<XMLDocument> document = State().parser->Load(path, ignoreWhitespaces != 0);
  if (!document) return;
  // Out of memory for the slot: the load fails as any other, nothing held.
  auto* slot = new (std::nothrow) XMLDocumentSlot();
  if (!slot) {
    document.reset();
    State().parser->RecordFailure("Unexpected error during parsing");
    return;
  }
  slot->xmlDocument = std::move(document);
  State().slots[static_cast<size_t>(xmlNo - 1)] = slot;
}

void DeleteXML(int32_t xmlNo) {
  CheckRange(xmlNo);
  EmptySlot(xmlNo);
}

uint32_t XMLExist(int32_t xmlNo) {
  CheckRange(xmlNo);
  return State().slots[static_cast<size_t>(xmlNo - 1)] ? 1 : 0;
}

uint32_t HasXMLError() {
  CheckParser();
  return State().parser->ErrorRecord().HasError() ? 1 : 0;
}

char* GetXMLErrorMessage(char* oldString) {
  CheckParser();
  return ReturnCoreString(oldString, State().parser->ErrorRecord().ErrorMessage().c_str());
}

int32_t GetXMLErrorLineNumber() {
  CheckParser();
  return State().parser->ErrorRecord().ErrorLine();
}

int32_t GetXMLErrorColumnNumber() {
  CheckParser();
  return State().parser->ErrorRecord().ErrorColumn();
}
