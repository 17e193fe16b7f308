// Halvenor.dll loaded once per test process as the runtime loads it, and
// arrays of the runtime stand-in to call it on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <runtime/plugin.h>

namespace halvenor_test {

// Every command exists for an array variable ("H") and, 100 ids above, for a
// raw array pointer ("D").
enum class Form { Variable, Pointer };

// The loaded plug-in; a load failure fails the calling test.
runtime::Plugin& Halvenor();

// "SORT ARRAY" -> "SORT ARRAYPTR" and "HLL" -> "DLL" for the pointer form.
std::string FormName(Form form, const std::string& variableName);
std::string FormLetters(Form form, const std::string& variableLetters);

// Calls the entry of that form by its array-form name and argument letters;
// the array is the first argument word in both forms.
runtime::CallResult Call(Form form, const std::string& name, const std::string& letters, uint32_t array,
                         std::vector<int32_t> rest = {});
runtime::CallResult Call(const std::string& name, const std::string& letters, uint32_t array,
                         std::vector<int32_t> rest = {});

// An array of element type code holding these literals (PRINT's form).
uint32_t MakeArray(uint32_t typeCode, const std::vector<std::string>& literals);
uint32_t MakeInts(const std::vector<int32_t>& values);
// PRINT's text of the items in table order.
std::string Items(uint32_t array);

// Each table entry's item address paired with the item's text: sorting must
// permute the pairs, never change one.
std::vector<std::pair<uint32_t, std::string>> EntriesWithItems(uint32_t array);

// Releases the stand-in arrays a test made.
class ArrayScope {
 public:
  ~ArrayScope();
  uint32_t Keep(uint32_t array);

 private:
  std::vector<uint32_t> arrays_;
};

}  // namespace halvenor_test
