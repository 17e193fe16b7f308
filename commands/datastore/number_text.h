// Numbers as text in the forms the stores write and read. The C library of
// this platform formats floats differently ("3" for "3.", "e-03" for
// "e-003"), so these are the system's own.
#pragma once

#include <cstdint>
#include <string>

// Base 10, "-" for negative values, no leading zeros: 42 gives "42".
std::string IntegerText(int32_t value);

// Twelve significant digits, fixed-point when the value has 0 to 12 digits
// before the point, else one digit, the point, 11 digits and a signed exponent
// of at least three digits; zeros at the end of the fraction dropped, the
// point kept: 3.0f gives "3.", 0.01f gives "9.99999977648e-003". Infinities
// give "inf" and "-inf", not-a-number values "nan". At most 31 characters.
std::string FloatText(float value);

// The leading integer of text: blanks skipped, an optional sign, then digits
// up to the first other byte, wrapping modulo 2^32; 0 when there are none.
int32_t LeadingInteger(const char* text);

// The longest leading decimal number of text (sign, fraction, exponent),
// after blanks; 0.0 when there is none. Out-of-range values become infinite.
double LeadingNumber(const char* text);

// The nearest float; values beyond the float range become infinite.
float NarrowToFloat(double value);

// Truncation toward zero, keeping the low 32 bits of the 64-bit truncation;
// 0 for values outside the 64-bit range and for not-a-number.
int32_t TruncateToInteger(float value);
