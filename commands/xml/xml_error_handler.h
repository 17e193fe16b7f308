// The one error record of the plug-in: what the latest load reported.
#pragma once

#include <cstdint>
#include <string>

#include <xercesc/dom/DOMErrorHandler.hpp>

class XMLErrorHandler : public xercesc::DOMErrorHandler {
 public:
  XMLErrorHandler() = default;
  ~XMLErrorHandler() override = default;

  // Every report counts, warnings included; the last one stays. The parse
  // goes on.
  bool handleError(const xercesc::DOMError& domError) override;

  void Reset();
  void Record(const std::string& message, int32_t line, int32_t column);
  // Record(text, 0, 0) that never throws: without memory for the text the
  // message stays empty, hasError is set all the same.
  void RecordFixed(const char* text) noexcept;

  bool HasError() const { return hasError; }
  std::string ErrorMessage() const { return errorMessage; }
  int32_t ErrorLine() const { return errorLine; }
  int32_t ErrorColumn() const { return errorColumn; }

 private:
  bool hasError = false;
  std::string errorMessage;
  int32_t errorLine = 0;
  int32_t errorColumn = 0;
};
