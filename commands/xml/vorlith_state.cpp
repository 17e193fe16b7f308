#include "vorlith_state.h"

#include <host/x87_precision.h>

#include "fatal_check.h"

namespace {
VorlithState g_state;
}

VorlithState& State() { return g_state; }

void CheckParser() { FatalCheck(g_state.parser != nullptr, "XML Parser not initialized!"); }

void CheckRange(int32_t xmlNo) { FatalCheck(xmlNo >= 1 && xmlNo <= XML_MAX_DOCUMENTS, "Invalid XML number!"); }

XMLDocumentSlot& CheckedSlot(int32_t xmlNo) {
  CheckParser();
  CheckRange(xmlNo);
  XMLDocumentSlot* slot = g_state.slots[static_cast<size_t>(xmlNo - 1)];
  FatalCheck(slot != nullptr, "The XML number does not exist!");
  return *slot;
}

void EmptySlot(int32_t xmlNo) {
  XMLDocumentSlot*& slot = g_state.slots[static_cast<size_t>(xmlNo - 1)];
  delete slot;
  slot = nullptr;
}

// Xerces-C starts and stops at double precision, as LOAD XML parses (see
// there).
void StartPlugin() {
  X87DoublePrecision precision;
  if (g_state.parser) return;
  try {
    g_state.parser = new XMLParser();
  } catch (...) {
    // Later commands stop at the parser check.
    return;
  }
  for (XMLDocumentSlot*& slot : g_state.slots) slot = nullptr;
}

void StopPlugin() {
  X87DoublePrecision precision;
  for (int32_t xmlNo = 1; xmlNo <= XML_MAX_DOCUMENTS; ++xmlNo) EmptySlot(xmlNo);
  // The library is terminated with the parser, after its documents.
  delete g_state.parser;
  g_state.parser = nullptr;
}
