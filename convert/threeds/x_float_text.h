// The characters of printf's "%f" for a float widened to double, without
// printf.
#pragma once

#include <cstddef>

// Enough for "%f" of any float: 39 digits, sign, point and six decimals.
inline constexpr size_t kFloatTextBytes = 48;

// Writes the text at out (kFloatTextBytes room) and returns its end.
char* WriteFloatText(float value, char* out);
