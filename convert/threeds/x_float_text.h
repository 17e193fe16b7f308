// The characters of printf's "%f" for a float widened to double and of its
// "%i", without printf.
#pragma once

#include <cstddef>
#include <cstdint>

// Enough for "%f" of any float: 39 digits, sign, point and six decimals.
inline constexpr size_t kFloatTextBytes = 48;

// Writes the text at out (kFloatTextBytes room) and returns its end; the
// bytes of the room behind the end may change.
char* WriteFloatText(float value, char* out);

// Enough for "%i" of any int32_t: "-2147483648".
inline constexpr size_t kIntegerTextBytes = 11;

// Writes the text at out (kIntegerTextBytes room) and returns its end; the
// bytes of the room behind the end may change.
char* WriteIntegerText(int32_t value, char* out);
