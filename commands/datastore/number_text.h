// Numbers as text in the forms the stores write and read. The C library of
// this platform formats floats differently ("3" for "3.", "e-03" for
// "e-003"), so these are the system's own. None depends on the x87 unit's
// precision, which a Direct3D 9 device may have cut to 24 bits: the C
// runtime's printf and strtod compute on it, so neither is called; the
// exact decimal digits of a float come from std::to_chars, which works in
// integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Room for the longest text of each form below and its NUL: "-2147483648",
// and "%f" of -FLT_MAX, 39 digits, sign, point and six decimals.
inline constexpr size_t kIntegerTextRoom = 12;
inline constexpr size_t kFixedTextRoom = 48;

// Base 10, "-" for negative values, no leading zeros: 42 gives "42". The
// text of printf's "%d".
std::string IntegerText(int32_t value);
// The same, NUL-terminated, into kIntegerTextRoom bytes at out.
void PutIntegerText(int32_t value, char* out);

// printf's "%f" of the float widened to double: fixed-point, six decimals,
// rounded half to even on the exact value ("1.500000", "0.000000" for
// 0.0000001f, "-0.000000" for -0.0000001f); "inf", "-inf", "nan" or "-nan".
// NUL-terminated, into kFixedTextRoom bytes at out.
void PutFixedText(float value, char* out);

// The exact decimal expansion of a finite float above zero: its first
// kExactDigits significant digits, which hold it whole (a float has at most
// 112), zeros after the last, and exponent such that value = 0.d1d2... x
// 10^exponent.
inline constexpr int kExactDigits = 121;
std::string ExactDigits(float value, int* exponent);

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
// after blanks, as the nearest double (ties to even), as strtod reads it;
// 0.0 when there is none. Out-of-range values become infinite, those below
// half the smallest double zero.
double LeadingNumber(const char* text);

// The nearest float; values beyond the float range become infinite.
float NarrowToFloat(double value);

// Truncation toward zero, keeping the low 32 bits of the 64-bit truncation;
// 0 for values outside the 64-bit range and for not-a-number.
int32_t TruncateToInteger(float value);
