// One build of the X converter held loaded as the 3DS converter's runtime
// holds it, with Convert and Free called once per text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <host/converter_interface.h>
#include <windows.h>

class TazoxSession {
 public:
  explicit TazoxSession(const std::string& library);
  ~TazoxSession();
  TazoxSession(const TazoxSession&) = delete;
  TazoxSession& operator=(const TazoxSession&) = delete;

  bool Loaded() const { return convert_ && free_; }
  // Convert and Free; false when Convert returned false.
  bool ConvertOnce(const std::string& text) const;
  // The block of one Convert, copied before its Free; empty when Convert
  // returned false.
  std::vector<unsigned char> Block(const std::string& text) const;

 private:
  HMODULE library_ = nullptr;
  ConvertFn convert_ = nullptr;
  FreeFn free_ = nullptr;
};
