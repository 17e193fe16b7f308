#include "xml_transcode.h"

#include <xercesc/util/XMLString.hpp>

using xercesc::XMLString;

std::string TranscodeToString(const XMLCh* text) {
  if (!text) return std::string();
  std::string result;
  // A character the local code page cannot hold must not end a command.
  try {
    char* transcoded = XMLString::transcode(text);
    if (transcoded) result = transcoded;
    XMLString::release(&transcoded);
  } catch (...) {
    result.clear();
  }
  return result;
}

TranscodedName::TranscodedName(const char* text) {
  try {
    text_ = XMLString::transcode(text ? text : "");
  } catch (...) {
    text_ = nullptr;
  }
}

TranscodedName::~TranscodedName() { XMLString::release(&text_); }
