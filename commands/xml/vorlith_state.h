// The state behind Vorlith's commands: the parser and the numbered document
// slots, with the checks every command makes on a document number.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "xml_document.h"
#include "xml_parser.h"

inline constexpr int32_t XML_MAX_DOCUMENTS = 100;

struct XMLDocumentSlot {
  std::unique_ptr<XMLDocument> xmlDocument;
  // Criteria the two-argument XML FIND NEXT ELEMENT searches with.
  std::string elementName;
  std::string attribName;
  std::string attribValue;
};

struct VorlithState {
  XMLParser* parser = nullptr;
  std::array<XMLDocumentSlot*, XML_MAX_DOCUMENTS> slots{};
};

// Plain data: zero at library load, emptied only by Destructor, so nothing
// runs at unload after the library's own clean-up.
VorlithState& State();

// Creates the parser unless there is one (a second start keeps every
// document); when the library cannot start there stays no parser.
void StartPlugin();
// Destroys every document, then the parser.
void StopPlugin();

// Each check ends the process when it fails.
void CheckParser();
void CheckRange(int32_t xmlNo);
// Parser, range and occupied checks in that order; the slot of xmlNo.
XMLDocumentSlot& CheckedSlot(int32_t xmlNo);

// Destroys the slot's document and empties it; an empty slot stays empty.
void EmptySlot(int32_t xmlNo);
