// Text across the XML library's boundary: its 16-bit text in, 8-bit text in
// the local code page out, and back for names the program passes in.
#pragma once

#include <string>

#include <xercesc/util/XercesDefs.hpp>

// The empty string for no text.
std::string TranscodeToString(const XMLCh* text);

// A 16-bit copy of an 8-bit text, given back to the library when it goes.
class TranscodedName {
 public:
  explicit TranscodedName(const char* text);
  ~TranscodedName();
  TranscodedName(const TranscodedName&) = delete;
  TranscodedName& operator=(const TranscodedName&) = delete;

  const XMLCh* Text() const { return text_; }

 private:
  XMLCh* text_ = nullptr;
};
