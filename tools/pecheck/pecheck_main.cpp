// Checks one Windows DLL of the system as a file, since 32-bit code cannot
// run here: a 32-bit i386 DLL whose export names are exactly its list (the
// version script of the Linux build, "$" read as "@"), whose string table
// holds exactly its table source's entries under their languages, and which
// imports only DLLs that every Windows machine has; stripped, with no link
// time and none of the given build paths inside, so that two builds of the
// same sources give the same bytes.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "pe_file.h"
#include "rc_string_table.h"

namespace {

// Reads the file's bytes unchanged in binary mode. It returns false only when the file cannot be
// opened, so an empty file reads as empty text.
bool ReadWhole(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

// The global names of a version script as callers spell them.
std::vector<std::string> ListedExports(const std::string& map) {
  std::vector<std::string> names;
  std::istringstream lines(map);
  std::string line;
  while (std::getline(lines, line)) {
    // Takes what lies between the first quote and the last quote-semicolon pair of a line, so `
    // "Foo$8";` gives Foo$8. A line that lacks either mark, or whose pair does not come after the
    // quote, is skipped; that drops braces and "global:" and "local:" lines.
    size_t open = line.find('"'), close = line.rfind("\";");
    if (open == std::string::npos || close == std::string::npos || close <= open) continue;
    std::string name = line.substr(open + 1, close - open - 1);
    // Every '$' becomes '@', so the example above is compared with the DLL's export names as
    // Foo@8.
    std::replace(name.begin(), name.end(), '$', '@');
    names.push_back(name);
  }
  return names;
}

// Lowercases byte by byte through unsigned char, because tolower on a negative char is undefined.
// DLL names are compared in this form, so case does not matter.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The table's 8-bit text as the resource compiler stores it: one UTF-16 unit
// per byte (the tables are ASCII).
std::u16string Widen(const std::string& s) {
  std::u16string w;
  for (unsigned char c : s) w.push_back(static_cast<char16_t>(c));
  return w;
}

std::string Narrow(const std::u16string& w) {
  std::string s;
  for (char16_t c : w) s += c < 0x80 ? std::string(1, static_cast<char>(c)) : "\\u" + std::to_string(unsigned(c));
  return s;
}

int Usage() {
  std::fprintf(stderr,
               "usage: orvek-pecheck --dll FILE.dll --map EXPORTS.map [--table TABLE.rc] --allow NAME.dll... "
               "[--no-path FOLDER]...\n");
  // Exit status 2 means a bad command line; status 1 means a DLL that fails its checks.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dll_path, map_path, table_path;
  std::vector<std::string> allowed, build_paths;
  // Options come in name-value pairs; an unknown name stops the run with usage.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--dll") dll_path = argv[i + 1];
    else if (a == "--map") map_path = argv[i + 1];
    else if (a == "--table") table_path = argv[i + 1];
    else if (a == "--allow") allowed.push_back(Lower(argv[i + 1]));
    else if (a == "--no-path") build_paths.push_back(argv[i + 1]);
    else return Usage();
  }
  // With the program name counted, whole pairs make argc odd, so an even argc means a name was
  // left without its value. --table and --no-path may be absent; --allow must be given at least
  // once.
  if (argc % 2 == 0 || dll_path.empty() || map_path.empty() || allowed.empty()) return Usage();

  std::string dll_text, map_text;
  if (!ReadWhole(dll_path, &dll_text)) {
    std::fprintf(stderr, "%s: missing (the Windows build did not make it)\n", dll_path.c_str());
    return 1;
  }
  if (!ReadWhole(map_path, &map_text)) {
    std::fprintf(stderr, "%s: cannot read\n", map_path.c_str());
    return 1;
  }
  std::vector<RcString> table;
  if (!table_path.empty()) {
    std::string rc, error;
    // error stays empty when the table file itself could not be read, hence the fallback text.
    if (!ReadWhole(table_path, &rc) || !ParseRcStringTables(rc, &table, &error)) {
      std::fprintf(stderr, "%s: %s\n", table_path.c_str(), error.empty() ? "cannot read" : error.c_str());
      return 1;
    }
  }

  PeFile pe;
  std::string error;
  // dll_text is kept beside this copy for the search of build paths at the end.
  std::vector<unsigned char> bytes(dll_text.begin(), dll_text.end());
  if (!ReadPeFile(bytes, &pe, &error)) {
    std::fprintf(stderr, "%s: %s\n", dll_path.c_str(), error.c_str());
    return 1;
  }

  // Every check runs and reports. faults counts the reports, so one run lists them all and the
  // exit status is 1 if there was any.
  int faults = 0;
  auto fault = [&](const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", dll_path.c_str(), what.c_str());
    ++faults;
  };
  if (pe.machine != kMachineI386) fault("machine " + std::to_string(pe.machine) + ", not i386");
  if (!pe.is_dll) fault("not a DLL");

  // The listed names are sorted and made unique because set_difference needs sorted ranges. Names
  // in the list but not exported are missing; names exported but not in the list are extra.
  std::vector<std::string> expected = ListedExports(map_text), actual = pe.export_names;
  std::sort(expected.begin(), expected.end());
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  std::sort(actual.begin(), actual.end());
  std::vector<std::string> missing, extra;
  std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
  std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
  for (const std::string& m : missing) fault("export missing: " + m);
  for (const std::string& e : extra) fault("export not in its list: " + e);
  if (actual.size() != pe.export_names.size()) fault("an export name given twice");

  // Each table entry must be present under the same id and language with the same text. The DLL
  // holds UTF-16, so the ASCII table text is widened before the comparison.
  for (const RcString& entry : table) {
    auto found = std::find_if(pe.strings.begin(), pe.strings.end(), [&](const PeString& s) {
      return s.id == entry.id && s.language == entry.language;
    });
    if (found == pe.strings.end())
      fault("string " + std::to_string(entry.id) + " missing under language " + std::to_string(entry.language));
    else if (found->text != Widen(entry.text))
      fault("string " + std::to_string(entry.id) + " is \"" + Narrow(found->text) + "\", not \"" + entry.text + "\"");
  }
  // The reverse direction: every non-empty string of the DLL must come from the table. Without
  // --table the table is empty, so any string in the DLL is reported.
  for (const PeString& s : pe.strings) {
    bool listed = std::any_of(table.begin(), table.end(),
                              [&](const RcString& e) { return e.id == s.id && e.language == s.language; });
    if (!listed)
      fault("string " + std::to_string(s.id) + " under language " + std::to_string(s.language) + " is not in the table");
  }

  // Both sides are lowercased, so KERNEL32.dll matches --allow kernel32.dll.
  for (const std::string& imported : pe.imported_dlls)
    if (std::find(allowed.begin(), allowed.end(), Lower(imported)) == allowed.end())
      fault("imports " + imported + ", which a Windows machine does not have");

  // Each of these fields is zero or empty in a stripped, reproducible build.
  if (pe.timestamp != 0) fault("a link time (" + std::to_string(pe.timestamp) + ") in the file header");
  if (pe.symbol_table != 0 || pe.symbol_count != 0) fault("a symbol table: not stripped");
  if (pe.debug_directory_size != 0) fault("a debug directory");
  for (const std::string& section : pe.debug_sections) fault("a section of debug data: " + section);
  for (const std::string& path : build_paths)
    if (!path.empty() && dll_text.find(path) != std::string::npos) fault("holds the build path " + path);

  // Output goes to stdout only when every check passed.
  if (faults) return 1;
  std::string imports;
  for (const std::string& d : pe.imported_dlls) imports += " " + d;
  std::printf("%s: i386 DLL, %zu exports as listed, %zu strings as in the table, imports%s; stripped, no link time, "
              "no build path\n",
              dll_path.c_str(), pe.export_names.size(), pe.strings.size(), imports.c_str());
  return 0;
}
