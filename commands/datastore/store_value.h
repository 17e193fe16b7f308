// One entry of a memory store: the form last set, and the other forms once
// they have been read, so a conversion runs at most once per set.
#pragma once

#include <cstdint>
#include <string>

enum StoreValueKind : int32_t { kNoValue = 0, kTextValue = 1, kIntegerValue = 2, kFloatValue = 3 };

struct StoreValue {
  int32_t valueKind = kNoValue;
  std::string textForm;
  bool textValid = false;
  int32_t intForm = 0;
  bool intValid = false;
  float floatForm = 0.0f;
  bool floatValid = false;
};

void SetTextValue(StoreValue& value, const char* text);  // null sets the empty text
void SetIntegerValue(StoreValue& value, int32_t number);
void SetFloatValue(StoreValue& value, float number);

// Each converts from the kind last set on first use and remembers the result.
const std::string& ValueToText(StoreValue& value);
int32_t ValueToInt(StoreValue& value);
float ValueToFloat(StoreValue& value);

// The text form without remembering it, for writers that hold the store const.
std::string ValueText(const StoreValue& value);
