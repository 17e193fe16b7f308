// Build step of every library: turns its command table source into a data
// section (read back by the runtime from the library file) and writes the
// version script that exports exactly the table's symbols and the extra ones,
// with the linker script that gives each decorated name to the function
// behind it; for the Windows build, the .def file that exports the same names.
//
// The code defines every export under a plain C name: the name between "?"
// and the first "@" of its decorated name, or the one an export given as
// "DECORATED=NAME" states (the forms of an overloaded command). The decorated
// names are the linker's alone, so no compiler has to carry them.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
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
               "usage: orvek-strtab [--map OUT.map --aliases OUT.ld --source OUT.cpp] [--def OUT.def --library NAME.dll]\n"
               "                    [--table TABLE.rc] [--export NAME[=SYMBOL]]...\n");
  return 2;
}

struct Export {
  std::string name;      // as callers spell it ("?GetArraySize@@YAHPAK@Z")
  std::string function;  // the C name the code defines it under
};

bool IsCName(const std::string& s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// "?Name@@..." is defined as Name; a plain name is its own function.
std::string DefaultFunction(const std::string& name) {
  if (name.empty() || name[0] != '?') return name;
  return name.substr(1, name.find('@') == std::string::npos ? std::string::npos : name.find('@') - 1);
}

// The exports in the order first given, each once, with their functions.
// Two names may not share a function (an overload must name its own).
bool ResolveExports(const std::vector<std::string>& names, const std::map<std::string, std::string>& stated,
                    std::vector<Export>* out) {
  std::set<std::string> seen;
  std::map<std::string, std::string> owner;  // function -> the export it gives
  for (const std::string& name : names) {
    if (!seen.insert(name).second) continue;
    auto it = stated.find(name);
    Export e{name, it != stated.end() ? it->second : DefaultFunction(name)};
    if (!IsCName(e.function)) {
      std::fprintf(stderr, "export %s: '%s' is not a C name to define it under\n", name.c_str(), e.function.c_str());
      return false;
    }
    auto [at, fresh] = owner.emplace(e.function, name);
    if (!fresh) {
      std::fprintf(stderr, "exports %s and %s are both %s; give one its own (--export NAME=SYMBOL)\n",
                   at->second.c_str(), name.c_str(), e.function.c_str());
      return false;
    }
    out->push_back(e);
  }
  return true;
}

// Each name exported from its function; a plain name is both.
bool WriteDefFile(const std::string& path, const std::string& library, const std::vector<Export>& exports) {
  std::ofstream def(path, std::ios::binary | std::ios::trunc);
  def << "LIBRARY \"" << library << "\"\nEXPORTS\n";
  for (const Export& e : exports) {
    if (e.function == e.name) def << "  " << e.name << "\n";
    else def << "  \"" << e.name << "\"=" << e.function << "\n";
  }
  return static_cast<bool>(def);
}

// The ELF symbol of each decorated name, defined by the linker at its function.
bool WriteAliasScript(const std::string& path, const std::vector<Export>& exports) {
  std::ofstream ld(path, std::ios::binary | std::ios::trunc);
  ld << "/* Generated from the library's export list; do not edit. */\n";
  for (const Export& e : exports)
    if (ElfSymbolName(e.name) != e.function) ld << "\"" << ElfSymbolName(e.name) << "\" = " << e.function << ";\n";
  return static_cast<bool>(ld);
}

}  // namespace

int main(int argc, char** argv) {
  std::string map_path, aliases_path, source_path, table_path, def_path, library;
  std::vector<std::string> names;
  std::map<std::string, std::string> stated;  // export -> function given with it
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return Usage();
    if (a == "--map") map_path = argv[++i];
    else if (a == "--aliases") aliases_path = argv[++i];
    else if (a == "--source") source_path = argv[++i];
    else if (a == "--table") table_path = argv[++i];
    else if (a == "--def") def_path = argv[++i];
    else if (a == "--library") library = argv[++i];
    else if (a == "--export") {
      std::string e = argv[++i];
      size_t eq = e.find('=');
      if (eq != std::string::npos) {
        stated[e.substr(0, eq)] = e.substr(eq + 1);
        e.resize(eq);
      }
      names.push_back(e);
    } else return Usage();
  }
  if (map_path.empty() != source_path.empty() || map_path.empty() != aliases_path.empty() ||
      def_path.empty() != library.empty())
    return Usage();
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
      names.push_back(sym);
    }
  }
  std::vector<Export> exports;
  if (!ResolveExports(names, stated, &exports)) return 1;

  if (!def_path.empty() && !WriteDefFile(def_path, library, exports)) return 1;
  if (map_path.empty()) return 0;
  if (!WriteAliasScript(aliases_path, exports)) return 1;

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

  std::ofstream map(map_path, std::ios::binary | std::ios::trunc);
  map << "{\n";
  if (!exports.empty()) map << "  global:\n";
  for (const Export& e : exports) map << "    \"" << ElfSymbolName(e.name) << "\";\n";
  map << "  local: *;\n};\n";
  return map ? 0 : 1;
}
