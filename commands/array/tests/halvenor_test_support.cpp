/*
 * Implements the helpers the Halvenor tests share: a plug-in loaded on first use, the mapping from
 * a command's variable form to its pointer form, and builders that fill arrays and read them back.
 * Call looks an entry up through FormName and FormLetters, so tests can name every command by its
 * variable form and letters alone. ArrayScope collects the arrays a test makes and releases them
 * when the scope ends.
 */
#include "halvenor_test_support.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <runtime/array_blocks.h>

namespace halvenor_test {

// The function-local static is built once per process. Load is tried again on each call while the
// plug-in is not loaded, and each failure is reported to whichever test called.
runtime::Plugin& Halvenor() {
  static runtime::Plugin plugin;
  if (!plugin.Loaded()) {
    std::string error;
    EXPECT_TRUE(plugin.Load("Halvenor.dll", &error)) << error;
  }
  return plugin;
}

// Inserts "PTR" right after the first "ARRAY", e.g. "GET ARRAY ITEM PTR" becomes "GET ARRAYPTR
// ITEM PTR". A name without "ARRAY" comes back unchanged.
std::string FormName(Form form, const std::string& variableName) {
  if (form == Form::Variable) return variableName;
  std::string name = variableName;
  size_t at = name.find("ARRAY");
  if (at != std::string::npos) name.insert(at + 5, "PTR");
  return name;
}

std::string FormLetters(Form form, const std::string& variableLetters) {
  std::string letters = variableLetters;
  // Every 'H' becomes 'D', not only the first, so "HD" maps to "DD" and "HLL" to "DLL".
  if (form == Form::Pointer) std::replace(letters.begin(), letters.end(), 'H', 'D');
  return letters;
}

runtime::CallResult Call(Form form, const std::string& name, const std::string& letters, uint32_t array,
                         std::vector<int32_t> rest) {
  runtime::Plugin& plugin = Halvenor();
  std::string formName = FormName(form, name);
  std::string formLetters = FormLetters(form, letters);
  const runtime::CommandEntry* entry = plugin.Find(formName, formLetters);
  // A missing entry records a failure and returns a default CallResult, so the calling test goes
  // on with zero results instead of dereferencing null.
  if (!entry) {
    ADD_FAILURE() << "no entry " << formName << " taking " << formLetters;
    return {};
  }
  std::vector<runtime::Argument> args{runtime::Argument::Word(array)};
  for (int32_t v : rest) {
    // "L" reads the integer, "D" (GET ARRAY ITEM PTR's Pos) the word.
    runtime::Argument a = runtime::Argument::Int(v);
    a.word = static_cast<uint32_t>(v);
    args.push_back(a);
  }
  return plugin.Call(*entry, args);
}

runtime::CallResult Call(const std::string& name, const std::string& letters, uint32_t array,
                         std::vector<int32_t> rest) {
  return Call(Form::Variable, name, letters, array, std::move(rest));
}

uint32_t MakeArray(uint32_t typeCode, const std::vector<std::string>& literals) {
  // Sizes the array to the literal count, then sets each item from its text. A zero array or a
  // literal the type refuses fails the test, but the array is still returned.
  uint32_t array = runtime::CreateArray(typeCode, static_cast<uint32_t>(literals.size()));
  EXPECT_NE(array, 0u);
  for (size_t i = 0; i < literals.size(); ++i) {
    std::string error;
    EXPECT_TRUE(runtime::SetArrayItem(array, static_cast<uint32_t>(i), literals[i], &error)) << error;
  }
  return array;
}

uint32_t MakeInts(const std::vector<int32_t>& values) {
  std::vector<std::string> literals;
  for (int32_t v : values) literals.push_back(std::to_string(v));
  // Type code 0 takes each int's decimal text.
  return MakeArray(0, literals);
}

std::string Items(uint32_t array) { return runtime::FormatArrayItems(array); }

std::vector<std::pair<uint32_t, std::string>> EntriesWithItems(uint32_t array) {
  std::vector<std::pair<uint32_t, std::string>> out;
  auto header = runtime::ReadArrayHeader(array);
  // ReadArrayHeader gives nothing for a word that holds no array, and the list is then empty.
  if (!header) return out;
  for (int32_t i = 0; i < header->size; ++i)
    out.emplace_back(runtime::ArrayEntry(array, i), runtime::FormatArrayItem(array, i));
  return out;
}

// Releases every kept array in the order kept, so kept arrays must not be used after the scope
// ends.
ArrayScope::~ArrayScope() {
  for (uint32_t a : arrays_) runtime::ReleaseArray(a);
}

uint32_t ArrayScope::Keep(uint32_t array) {
  arrays_.push_back(array);
  return array;
}

}  // namespace halvenor_test
