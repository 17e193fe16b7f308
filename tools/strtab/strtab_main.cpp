// Build step of every library: turns its command table source into a data
// section (read back by the runtime from the library file) and writes the
// version script that exports exactly the table's symbols and the extra ones;
// for the Windows build, the .def file that exports the same names.
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "rc_string_table.h"

namespace {

// ELF symbol names cannot hold "@", so every decorated name is stored with "$".
std::string ElfSymbolName(std::string name) {
  for (char& c : name)
    if (c == '@') c = '$';
  return name;
}

void AppendWord(std::vector<unsigned char>* bytes, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes->push_back(static_cast<unsigned char>(v >> (8 * i)));
}

int Usage() {
  std::fprintf(stderr,
               "usage: orvek-strtab [--map OUT.map --source OUT.cpp] [--def OUT.def --library NAME.dll]\n"
               "                    [--table TABLE.rc] [--export NAME]...\n");
  return 2;
}

// A decorated name is defined under its "$" spelling (the one the code
// declares in both builds) and exported as itself; a plain name is both.
bool WriteDefFile(const std::string& path, const std::string& library, const std::vector<std::string>& exports) {
  std::set<std::string> unique;
  std::ofstream def(path, std::ios::binary | std::ios::trunc);
  def << "LIBRARY \"" << library << "\"\nEXPORTS\n";
  for (const std::string& e : exports) {
    if (!unique.insert(e).second) continue;
    std::string internal = ElfSymbolName(e);
    if (internal == e) def << "  " << e << "\n";
    else def << "  \"" << e << "\"=\"" << internal << "\"\n";
  }
  return static_cast<bool>(def);
}

}  // namespace

int main(int argc, char** argv) {
  std::string map_path, source_path, table_path, def_path, library;
  std::vector<std::string> exports;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return Usage();
    if (a == "--map") map_path = argv[++i];
    else if (a == "--source") source_path = argv[++i];
    else if (a == "--table") table_path = argv[++i];
    else if (a == "--def") def_path = argv[++i];
    else if (a == "--library") library = argv[++i];
    else if (a == "--export") exports.push_back(argv[++i]);
    else return Usage();
  }
  if (map_path.empty() != source_path.empty() || def_path.empty() != library.empty()) return Usage();
  if (map_path.empty() && def_path.empty()) return Usage();

  std::vector<RcString> strings;
  if (!table_path.empty()) {
    std::ifstream in(table_path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot open\n", table_path.c_str());
      return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!ParseRcStringTables(text.str(), &strings, &error)) {
      std::fprintf(stderr, "%s: %s\n", table_path.c_str(), error.c_str());
      return 1;
    }
    for (const RcString& s : strings) {
      std::string sym = EntrySymbol(s.text);
      if (sym.empty()) {
        std::fprintf(stderr, "%s: string %u names no export\n", table_path.c_str(), s.id);
        return 1;
      }
      exports.push_back(sym);
    }
  }

  if (!def_path.empty() && !WriteDefFile(def_path, library, exports)) return 1;
  if (map_path.empty()) return 0;

  // Section layout: "ORVKSTR1", count, then per string: id, language, length, bytes.
  std::vector<unsigned char> bytes = {'O', 'R', 'V', 'K', 'S', 'T', 'R', '1'};
  AppendWord(&bytes, static_cast<uint32_t>(strings.size()));
  for (const RcString& s : strings) {
    AppendWord(&bytes, s.id);
    AppendWord(&bytes, s.language);
    AppendWord(&bytes, static_cast<uint32_t>(s.text.size()));
    bytes.insert(bytes.end(), s.text.begin(), s.text.end());
  }

  std::ofstream src(source_path, std::ios::binary | std::ios::trunc);
  src << "// Generated from the library's command table source; do not edit.\n"
         "__attribute__((section(\".orvek_strtab\"), used, aligned(4)))\n"
         "static const unsigned char kOrvekStringTable["
      << bytes.size() << "] = {";
  for (size_t i = 0; i < bytes.size(); ++i) src << (i % 16 == 0 ? "\n  " : " ") << unsigned(bytes[i]) << ",";
  src << "\n};\n";
  if (!src) return 1;

  std::set<std::string> unique;
  std::ofstream map(map_path, std::ios::binary | std::ios::trunc);
  map << "{\n";
  if (!exports.empty()) map << "  global:\n";
  for (const std::string& e : exports)
    if (unique.insert(ElfSymbolName(e)).second) map << "    \"" << ElfSymbolName(e) << "\";\n";
  map << "  local: *;\n};\n";
  return map ? 0 : 1;
}
