// Checks that no instruction the x87 precision control rounds is reachable in
// a linked DLL, unless a reviewed entry of the DLL's list says why it cannot
// change a result, and prints what each one left can be reached from:
//
//   orvek-x87check --dll X.dll --disassembly X.dis --map X.map --allowed X.txt
//
// The disassembly is objdump -d --no-show-raw-insn of the DLL; the map is the
// link's (-Wl,-Map). An entry of the list:
//
//   rounded: <function, as the map names it>
//   only-through: <function>        (any number; each checked)
//   why: <one line>
//
// With every function an entry names under only-through left out, that
// entry's function must be out of reach: the reason then only has to cover
// those ways in. An entry that matches nothing reached fails too, so the
// list says what is there and no more. Imports of the system's C runtime
// that compute on the x87 unit count as functions of their own
// ("msvcrt.dll!strtod").
#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pe_file.h"
#include "x87_reach.h"

namespace {

struct Entry {
  std::string function;
  std::vector<std::string> through;
  std::string why;
  bool used = false;
};

bool ReadEntries(const std::string& path, std::vector<Entry>* entries, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const size_t colon = line.find(": ");
    const std::string key = colon == std::string::npos ? "" : line.substr(0, colon);
    const std::string value = colon == std::string::npos ? "" : line.substr(colon + 2);
    if (key == "rounded") {
      entries->push_back({value, {}, "", false});
    } else if (!entries->empty() && key == "only-through") {
      entries->back().through.push_back(value);
    } else if (!entries->empty() && key == "why" && entries->back().why.empty()) {
      entries->back().why = value;
    } else {
      *error = path + ":" + std::to_string(number) + ": not an entry line";
      return false;
    }
  }
  for (const Entry& e : *entries) {
    if (e.why.empty()) {
      *error = path + ": the entry for " + e.function + " gives no reason";
      return false;
    }
  }
  return true;
}

// C runtime functions of the system that work on the x87 unit.
const std::set<std::string> kFloatingImports = {
    "strtod", "atof",  "wcstod", "_wtof", "_atodbl", "_atoflt", "_strtod_l", "sscanf", "fscanf", "scanf",
    "swscanf", "_gcvt", "_ecvt", "_fcvt", "acos", "asin", "atan", "atan2", "ceil", "cos", "cosh", "exp",
    "floor", "fmod", "frexp", "ldexp", "log", "log10", "modf", "pow", "sin", "sinh", "sqrt", "tan", "tanh",
    "_hypot", "_cabs"};

// Functions with reached rounded instructions, and the first instruction of each.
std::map<std::string, std::pair<size_t, size_t>> RoundedReached(const CodeGraph& graph, const Reach& reach) {
  std::map<std::string, std::pair<size_t, size_t>> found;  // count, first
  for (size_t i = 0; i < graph.Instructions().size(); ++i) {
    if (!reach.reached[i] || !IsRoundedX87(graph.Instructions()[i].mnemonic)) continue;
    auto [it, added] = found.emplace(graph.FunctionOf(i), std::make_pair(0, i));
    ++it->second.first;
  }
  for (const FormatCall& call : reach.formatCalls) {
    if (call.floating && call.callee.find(".dll!") != std::string::npos)
      found.emplace(call.callee, std::make_pair(1, call.instruction));
  }
  for (const auto& [import, from] : reach.imports) {
    if (kFloatingImports.count(import.substr(import.find('!') + 1)) && from >= 0)
      found.emplace(import, std::make_pair(1, static_cast<size_t>(from)));
  }
  return found;
}

std::string Joined(const std::vector<std::string>& path) {
  std::string text;
  for (const std::string& step : path) text += (text.empty() ? "" : " <- ") + step;
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dllPath, disassemblyPath, mapPath, allowedPath;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--dll") dllPath = argv[i + 1];
    else if (flag == "--disassembly") disassemblyPath = argv[i + 1];
    else if (flag == "--map") mapPath = argv[i + 1];
    else if (flag == "--allowed") allowedPath = argv[i + 1];
  }
  if (dllPath.empty() || disassemblyPath.empty() || mapPath.empty() || allowedPath.empty()) {
    std::cerr << "usage: orvek-x87check --dll X.dll --disassembly X.dis --map X.map --allowed X.txt\n";
    return 2;
  }
  const std::string dll = dllPath.substr(dllPath.rfind('/') + 1);
  std::ifstream file(dllPath, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), {});
  PeFile pe;
  std::string error;
  std::vector<Instruction> instructions;
  LinkMap map;
  std::vector<Entry> entries;
  std::ifstream disassembly(disassemblyPath), mapFile(mapPath);
  if (!ReadPeFile(bytes, &pe, &error) || !ReadDisassembly(disassembly, pe.image_base, &instructions, &error) ||
      !ReadLinkMap(mapFile, pe.image_base, &map, &error) || !ReadEntries(allowedPath, &entries, &error)) {
    std::cerr << dll << ": " << error << "\n";
    return 1;
  }
  CodeGraph graph(pe, bytes, std::move(instructions), std::move(map));
  if (!graph.Prepare(&error)) {
    std::cerr << dll << ": " << error << "\n";
    return 1;
  }

  const Reach reach = graph.Walk({});
  bool failed = false;
  for (const std::string& problem : reach.problems) {
    std::cout << dll << ": " << problem << "\n";
    failed = true;
  }
  size_t rounded = 0;
  for (const Instruction& insn : graph.Instructions()) rounded += IsRoundedX87(insn.mnemonic);
  std::map<std::string, std::pair<size_t, size_t>> found = RoundedReached(graph, reach);
  size_t formatsNotFollowed = 0;
  for (const FormatCall& call : reach.formatCalls) formatsNotFollowed += !call.floating;

  std::cout << dll << ": " << graph.Instructions().size() << " instructions, " << rounded
            << " rounded by the x87 precision control; " << found.size()
            << " function(s) with one reached from an export or the loader; " << formatsNotFollowed
            << " printf-family call(s) with constant formats that convert no floating value, not followed\n";
  for (const FormatCall& call : reach.formatCalls) {
    if (!call.floating) continue;
    std::cout << "  printf-family call in " << graph.FunctionOf(call.instruction) << " to " << call.callee
              << (call.known ? " with the floating format \"" + call.format + "\"" : " with a format not known here")
              << "\n";
  }
  for (const auto& [function, where] : found) {
    std::cout << "  " << function << ": " << where.first << " rounded, reached "
              << Joined(graph.PathTo(reach, where.second))
              << "\n";
    auto entry = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.function == function; });
    if (entry == entries.end()) {
      std::cout << "    NOT ALLOWED: no entry says why it cannot change a result\n";
      failed = true;
      continue;
    }
    entry->used = true;
    if (!entry->through.empty()) {
      const Reach gated = graph.Walk(std::set<std::string>(entry->through.begin(), entry->through.end()));
      std::map<std::string, std::pair<size_t, size_t>> still = RoundedReached(graph, gated);
      if (still.count(function)) {
        std::cout << "    NOT ALLOWED: reached past what its entry says it is reached through: "
                  << Joined(graph.PathTo(gated, still[function].second)) << "\n";
        failed = true;
        continue;
      }
      std::string gates;
      for (const std::string& g : entry->through) gates += (gates.empty() ? "" : "; ") + g;
      std::cout << "    only through " << gates << "\n";
    }
    std::cout << "    allowed: " << entry->why << "\n";
  }
  for (const Entry& e : entries) {
    if (e.used) continue;
    std::cout << "  STALE: the entry for " << e.function << " matches nothing reached\n";
    failed = true;
  }
  return failed ? 1 : 0;
}
