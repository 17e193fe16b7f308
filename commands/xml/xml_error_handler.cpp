/*
 * Turns the library's reports and the plug-in's own refusals into the one error record:
 * handleError converts the text and place for Record, which overwrites every field so the last
 * report wins; Reset clears it before a load, and RecordFixed sets it without throwing.
 */
#include "xml_error_handler.h"

#include <limits>

#include <xercesc/dom/DOMError.hpp>
#include <xercesc/dom/DOMLocator.hpp>

#include "xml_transcode.h"

namespace {

// The library counts lines and columns in 64 bits; the program reads 32.
int32_t ClampToInt32(XMLFileLoc value) {
  // A line past the 32-bit range, such as 3000000000, reads as 2147483647.
  constexpr XMLFileLoc kMax = static_cast<XMLFileLoc>(std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(value > kMax ? kMax : value);
}

}  // namespace

bool XMLErrorHandler::handleError(const xercesc::DOMError& domError) {
  std::string message = TranscodeToString(domError.getMessage());
  int32_t line = 0;
  int32_t column = 0;
  if (const xercesc::DOMLocator* location = domError.getLocation()) {
    line = ClampToInt32(location->getLineNumber());
    column = ClampToInt32(location->getColumnNumber());
  }
  Record(message, line, column);
  return true;
}

void XMLErrorHandler::Reset() {
  hasError = false;
  errorMessage.clear();
  errorLine = 0;
  errorColumn = 0;
}

void XMLErrorHandler::Record(const std::string& message, int32_t line, int32_t column) {
  hasError = true;
  errorMessage = message;
  errorLine = line;
  errorColumn = column;
}

void XMLErrorHandler::RecordFixed(const char* text) noexcept {
  hasError = true;
  errorLine = 0;
  errorColumn = 0;
  // Assigning may need memory; on failure the message is emptied rather than letting the exception
  // leave a noexcept function.
  try {
    errorMessage.assign(text);
  } catch (...) {
    errorMessage.clear();
  }
}
