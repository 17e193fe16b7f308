// The runtime's array blocks as the stand-in makes them: four header words
// (size, itemSize, type, index) directly in front of the item-pointer table,
// both in low memory, and the items in a low block of their own. A string
// item holds the address of a runtime string from the tracked allocator, or 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace runtime {

// Element type codes 0 to 9 name how an item is read: 0 and 9 signed 32-bit,
// 1 float, 2 string address, 3 and 4 unsigned 8-bit, 5 unsigned 16-bit,
// 6 unsigned 32-bit, 7 double, 8 signed 64-bit.
inline constexpr uint32_t kStringElement = 2;
inline constexpr uint32_t kArrayElementCodes = 10;

// Bytes per item of a code, or 0 for a code outside 0 to 9.
uint32_t ArrayItemSize(uint32_t typeCode);

// Makes a block of count zeroed items (null strings) and returns the address
// of its item-pointer table as the word an array variable holds; 0 when the
// code is unknown or low memory ran out.
uint32_t CreateArray(uint32_t typeCode, uint32_t count);

// True while array is a live block made by CreateArray.
bool IsArrayBlock(uint32_t array);

// Frees a block made by CreateArray: its live string items through the
// tracked allocator, its items and its header with the table. A word that is
// not a live block is left alone and gives false.
bool ReleaseArray(uint32_t array);

// Live blocks made by CreateArray.
size_t LiveArrayCount();

struct ArrayHeaderWords {
  int32_t size = 0;
  uint32_t itemSize = 0;
  uint32_t type = 0;
  int32_t index = 0;
};
// The header of a live block; nullopt for any other word.
std::optional<ArrayHeaderWords> ReadArrayHeader(uint32_t array);

// Entry i of the item-pointer table (the item's address), or 0 when array is
// not a live block or i lies outside it.
uint32_t ArrayEntry(uint32_t array, uint32_t i);
// The address of the item that table entry i names, null as above.
void* ArrayItem(uint32_t array, uint32_t i);

// Writes the item that entry i names from a value literal in the form PRINT
// shows (a number for the number codes, a "quoted" text or NULL for strings).
// False with *error for a literal the item's type cannot hold.
bool SetArrayItem(uint32_t array, uint32_t i, const std::string& literal, std::string* error);
// A string item: frees the old string, stores a new runtime string of text
// (null text stores a null item).
bool SetArrayString(uint32_t array, uint32_t i, const char* text);

// The item that entry i names, as PRINT shows it.
std::string FormatArrayItem(uint32_t array, uint32_t i);
// Every item in table order, separated by ", ".
std::string FormatArrayItems(uint32_t array);

}  // namespace runtime
