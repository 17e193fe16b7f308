/*
 * Sets and converts the entries of a memory store. Each setter records the kind, stores that one
 * form and marks the other two invalid. Each ValueTo function converts from the kind last set on
 * its first call and marks the result valid, so later reads reuse it until the next set.
 */
#include "store_value.h"

#include "number_text.h"

void SetTextValue(StoreValue& value, const char* text) {
  value.valueKind = kTextValue;
  value.textForm = text ? text : "";
  value.textValid = true;
  value.intValid = value.floatValid = false;
}

void SetIntegerValue(StoreValue& value, int32_t number) {
  value.valueKind = kIntegerValue;
  value.intForm = number;
  value.intValid = true;
  value.textValid = value.floatValid = false;
}

void SetFloatValue(StoreValue& value, float number) {
  value.valueKind = kFloatValue;
  value.floatForm = number;
  value.floatValid = true;
  value.textValid = value.intValid = false;
}

// The text is converted from the kind, not from another cached form, so a float gives FloatText:
// 3.0f gives "3.".
std::string ValueText(const StoreValue& value) {
  if (value.textValid) return value.textForm;
  switch (value.valueKind) {
    case kIntegerValue: return IntegerText(value.intForm);
    case kFloatValue: return FloatText(value.floatForm);
    default: return "";
  }
}

const std::string& ValueToText(StoreValue& value) {
  if (!value.textValid) {
    value.textForm = ValueText(value);
    value.textValid = true;
  }
  return value.textForm;
}

int32_t ValueToInt(StoreValue& value) {
  if (!value.intValid) {
    switch (value.valueKind) {
      // Text is parsed from its start: "12.7abc" gives 12, and "" gives 0.
      case kTextValue: value.intForm = LeadingInteger(value.textForm.c_str()); break;
      // Floats truncate toward zero, so -2.9f gives -2.
      case kFloatValue: value.intForm = TruncateToInteger(value.floatForm); break;
      default: value.intForm = 0; break;
    }
    value.intValid = true;
  }
  return value.intForm;
}

float ValueToFloat(StoreValue& value) {
  if (!value.floatValid) {
    switch (value.valueKind) {
      // Text goes through the double nearest its digits and then narrows to float, so "1e40"
      // becomes infinity.
      case kTextValue: value.floatForm = NarrowToFloat(LeadingNumber(value.textForm.c_str())); break;
      // Large integers round to the nearest float: 16777217 gives 16777216.
      case kIntegerValue: value.floatForm = static_cast<float>(value.intForm); break;
      default: value.floatForm = 0.0f; break;
    }
    value.floatValid = true;
  }
  return value.floatForm;
}
