/*
 * Runs a line-based script against a loaded plug-in. Each line is trimmed, blank lines and lines
 * starting with '#' are skipped, and the first word is looked up among the registered directives.
 * A line goes to its directive unless a longer plug-in command name also matches it; otherwise
 * RunCommandLine picks the command, scores its overloads against the parsed literals, calls the
 * best one, and prints the result or stores it into an array variable. The first failing line
 * stops the run and reports that line's number.
 */
#include <runtime/script.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <vector>

namespace runtime {
namespace {

std::map<std::string, Directive>& Directives() {
  // Built on first use, so registrars in any file can add to it during static initialisation.
  static auto* directives = new std::map<std::string, Directive>;
  return *directives;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

struct Literal {
  enum class Kind { Integer, Real, Text, Array } kind = Kind::Integer;
  long long integer = 0;
  double real = 0;
  std::string text;  // string value, or the array variable's name
};

bool ParseLiteral(const std::string& token, Literal* out, std::string* error) {
  if (token.empty()) {
    *error = "empty argument";
    return false;
  }
  if (token[0] == '"') {
    if (token.size() < 2 || token.back() != '"') {
      *error = "unterminated string " + token;
      return false;
    }
    out->kind = Literal::Kind::Text;
    out->text.clear();
    for (size_t i = 1; i + 1 < token.size(); ++i) {
      // A backslash escapes the next character only when that character is not the closing quote.
      // \n and \t become control characters, and any other escaped character stands for itself, so
      // \" gives a quote.
      if (token[i] == '\\' && i + 2 < token.size()) {
        char c = token[++i];
        out->text += c == 'n' ? '\n' : c == 't' ? '\t' : c;
      } else {
        out->text += token[i];
      }
    }
    return true;
  }
  // A name followed by () is an array reference; the name itself is not checked here.
  if (token.size() > 2 && token.compare(token.size() - 2, 2, "()") == 0) {
    out->kind = Literal::Kind::Array;
    out->text = token.substr(0, token.size() - 2);
    return true;
  }
  const char* s = token.c_str();
  char* end = nullptr;
  errno = 0;
  // Text that contains '.', 'e' or 'E' is tried as a real unless it has a hex prefix, so 0x1E
  // stays an integer.
  bool looksReal = token.find_first_of(".eE") != std::string::npos && token.find("0x") == std::string::npos &&
                   token.find("0X") == std::string::npos;
  if (!looksReal) {
    long long v = std::strtoll(s, &end, 0);
    // Accepting -2147483648 to 4294967295 lets both signed and unsigned 32-bit values through, and
    // base 0 allows 0x hex and leading-0 octal. A larger integer such as 5000000000 falls through
    // to strtod and becomes a real.
    if (*end == '\0' && errno == 0 && v >= -2147483648LL && v <= 4294967295LL) {
      out->kind = Literal::Kind::Integer;
      out->integer = v;
      return true;
    }
  }
  double d = std::strtod(s, &end);
  if (*end == '\0' && end != s) {
    out->kind = Literal::Kind::Real;
    out->real = d;
    return true;
  }
  *error = "not a number, \"string\" or array(): " + token;
  return false;
}


// How well a literal fits a letter: 0 = not at all.
int Fit(const Literal& l, char letter) {
  switch (l.kind) {
    case Literal::Kind::Text: return letter == 'S' ? 3 : 0;
    case Literal::Kind::Array: return letter == 'H' ? 3 : 0;
    case Literal::Kind::Real: return letter == 'F' ? 3 : 0;
    // An integer fits L or D exactly (3) but F only loosely (1), so an overload that takes the
    // integer as it is beats one that must convert it.
    case Literal::Kind::Integer: return letter == 'L' || letter == 'D' ? 3 : letter == 'F' ? 1 : 0;
  }
  return 0;
}

const char* KindName(const Literal& l) {
  switch (l.kind) {
    case Literal::Kind::Text: return "string";
    case Literal::Kind::Array: return "array";
    case Literal::Kind::Real: return "real";
    case Literal::Kind::Integer: return "integer";
  }
  return "?";
}

bool RunCommandLine(ScriptState& state, const std::string& line, std::string* error) {
  Plugin& plugin = *state.plugin;
  if (!plugin.Loaded()) {
    *error = "no plug-in loaded (LOAD Name.dll)";
    return false;
  }
  // The longest command name that the line starts with, as a whole word.
  std::string name;
  for (const CommandEntry& e : plugin.Entries()) {
    // Only names longer than the best found so far are considered. For 'LOAD XML a', with both
    // LOAD and LOAD XML defined, LOAD XML is taken.
    if (e.name.size() <= name.size() || line.compare(0, e.name.size(), e.name) != 0) continue;
    if (line.size() > e.name.size() && line[e.name.size()] != ' ' && line[e.name.size()] != '\t') continue;
    name = e.name;
  }
  if (name.empty()) {
    *error = "unknown command: " + line;
    return false;
  }
  std::vector<std::string> tokens;
  // The text after the name is split at unquoted commas; an empty rest gives no tokens.
  if (!SplitScriptList(line.substr(name.size()), &tokens)) {
    *error = "unterminated string";
    return false;
  }
  std::vector<Literal> literals(tokens.size());
  for (size_t i = 0; i < tokens.size(); ++i)
    if (!ParseLiteral(tokens[i], &literals[i], error)) return false;

  const CommandEntry* best = nullptr;
  int bestScore = 0;
  for (const CommandEntry& e : plugin.Entries()) {
    if (e.name != name || e.arguments.size() != literals.size()) continue;
    // The score starts at 1 so that a match with no arguments still beats 0, and any literal that
    // a letter cannot fit drops the overload to 0. For example, (integer, real) scores 1+3+3 = 7
    // against LF but 1+1+3 = 5 against FF.
    int score = 1;
    for (size_t i = 0; i < literals.size() && score > 0; ++i) {
      int f = Fit(literals[i], e.arguments[i]);
      score = f == 0 ? 0 : score + f;
    }
    // Strict > keeps the first of several overloads with equal scores.
    if (score > bestScore) {
      best = &e;
      bestScore = score;
    }
  }
  if (!best) {
    std::string kinds;
    for (const Literal& l : literals) kinds += (kinds.empty() ? "" : ", ") + std::string(KindName(l));
    *error = "no form of " + name + " takes (" + kinds + ")";
    return false;
  }

  std::vector<Argument> args;
  std::string storeInto;
  for (size_t i = 0; i < literals.size(); ++i) {
    const Literal& l = literals[i];
    switch (best->arguments[i]) {
      // The value is cut to its low 32 bits and reinterpreted, so 4294967295 reaches an L argument
      // as -1.
      case 'L': args.push_back(Argument::Int(static_cast<int32_t>(static_cast<uint32_t>(l.integer)))); break;
      case 'D': args.push_back(Argument::Word(static_cast<uint32_t>(l.integer))); break;
      case 'F':
        args.push_back(Argument::Float(static_cast<float>(l.kind == Literal::Kind::Real ? l.real : double(l.integer))));
        break;
      case 'S': args.push_back(Argument::Text(l.text.c_str())); break;
      case 'H': {
        auto it = state.arrays.find(l.text);
        if (it == state.arrays.end()) {
          *error = "no array variable " + l.text + "()";
          return false;
        }
        args.push_back(Argument::Array(it->second));
        // The first array argument names the variable that a '*' result is stored into.
        if (storeInto.empty()) storeInto = l.text;
        break;
      }
    }
  }
  CallResult r = plugin.Call(*best, args);
  // If a '*' command has no array argument, storeInto is empty and the word is stored under the
  // empty name.
  if (best->result == '*') {
    state.arrays[storeInto] = r.word;  // the runtime stores the word into the variable
  } else if (best->result) {
    *state.out << FormatResult(r) << "\n";
  }
  return true;
}

// LOAD path: (re)loads the script's plug-in, as the runtime loads it.
DirectiveRegistrar loadDirective("LOAD", [](ScriptState& state, const std::string& rest, std::string* error) {
  std::string path = rest;
  // Only a pair of surrounding quotes is stripped; quotes inside the path stay as they are.
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  return state.plugin->Load(path, error);
});

}  // namespace

std::string TrimScriptText(const std::string& text) { return Trim(text); }

// Inside quotes, a backslash is copied together with the next character, so an escaped quote does
// not end the string; the quotes stay in the tokens for ParseLiteral. Empty text gives no tokens,
// but 'a,' gives two, the second one empty.
bool SplitScriptList(const std::string& text, std::vector<std::string>* out) {
  std::string current;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted && c == '\\' && i + 1 < text.size()) {
      current += c;
      current += text[++i];
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      out->push_back(Trim(current));
      current.clear();
      continue;
    }
    current += c;
  }
  if (quoted) return false;
  std::string last = Trim(current);
  if (!last.empty() || !out->empty()) out->push_back(last);
  return true;
}

DirectiveRegistrar::DirectiveRegistrar(const std::string& keyword, Directive directive) {
  // A later registrar with the same keyword replaces the earlier directive.
  Directives()[keyword] = std::move(directive);
}

std::string FormatResult(const CallResult& r) {
  char buf[64];
  switch (r.letter) {
    case 'L': std::snprintf(buf, sizeof buf, "%d", r.integer); return buf;
    case 'D': std::snprintf(buf, sizeof buf, "%u", r.word); return buf;
    // %.9g prints enough digits to tell any two floats apart, and %.17g does the same for doubles.
    case 'F': std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(r.AsFloat())); return buf;
    case 'O': std::snprintf(buf, sizeof buf, "%.17g", r.real); return buf;
    case 'S': return r.text ? std::string(r.text) : std::string("(null)");
    case '*': std::snprintf(buf, sizeof buf, "%u", r.word); return buf;
    default: return "";
  }
}

// A command whose name begins with a directive's keyword ("LOAD XML" and
// LOAD) is the command.
static bool StartsWithLongerCommand(const Plugin& plugin, const std::string& line, size_t keywordLength) {
  if (!plugin.Loaded()) return false;
  for (const CommandEntry& e : plugin.Entries()) {
    if (e.name.size() <= keywordLength || line.compare(0, e.name.size(), e.name) != 0) continue;
    // A command name counts only when it ends the line or is followed by a blank.
    if (line.size() == e.name.size() || line[e.name.size()] == ' ' || line[e.name.size()] == '\t') return true;
  }
  return false;
}

int RunScript(Plugin& plugin, std::istream& in, std::ostream& out, std::ostream& err) {
  ScriptState state;
  state.plugin = &plugin;
  state.out = &out;
  std::string raw;
  // number counts every line read, blanks and comments included, so an error reports the script's
  // own line number.
  for (int number = 1; std::getline(in, raw); ++number) {
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    // With no blank on the line, find_first_of gives npos and the whole line is taken as the
    // keyword.
    std::string keyword = line.substr(0, line.find_first_of(" \t"));
    std::string error;
    bool ok;
    auto it = Directives().find(keyword);
    if (it != Directives().end() && !StartsWithLongerCommand(plugin, line, keyword.size())) {
      ok = it->second(state, Trim(line.substr(keyword.size())), &error);
    } else {
      ok = RunCommandLine(state, line, &error);
    }
    if (!ok) {
      err << "line " << number << ": " << error << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace runtime
