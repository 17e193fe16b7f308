// The plug-in's one parser: holds the XML library initialised while it
// lives, and the error record of the latest load.
#pragma once

#include <memory>

#include <xercesc/dom/DOMImplementation.hpp>

#include "xml_document.h"
#include "xml_error_handler.h"

class XMLParser {
 public:
  // Initialises the library; throws when it cannot.
  XMLParser();
  // Terminates the library: every document must be gone before.
  ~XMLParser();
  XMLParser(const XMLParser&) = delete;
  XMLParser& operator=(const XMLParser&) = delete;

  // Empties the record, then parses and indexes path. None when the parse
  // failed or reported anything; no exception gets out.
  std::unique_ptr<XMLDocument> Load(const char* path, bool ignoreWhitespaces);

  const XMLErrorHandler& ErrorRecord() const { return errorHandler; }
  // Records a failure of the load after the parse, line and column 0; never
  // throws, also without memory for the text.
  void RecordFailure(const char* text) noexcept { errorHandler.RecordFixed(text); }

 private:
  xercesc::DOMImplementation* domImplementation = nullptr;
  XMLErrorHandler errorHandler;
};
