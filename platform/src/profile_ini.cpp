/*
 * Parses INI text into lines that hold byte offsets into the caller's text rather than copies, so
 * names and values are string_views valid only while that text lives. ParseIni splits on CRLF, LF
 * or CR, classifies each line and tags it with the index of the latest section header. KeyValue,
 * SectionHeaders and FindKey then search those lines, comparing names with ASCII-only case
 * folding.
 */
#include "profile_ini.h"

namespace platform::profile {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only A to Z fold, so names that differ just in non-ASCII letters compare as different.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void ClassifyLine(std::string_view text, IniLine* line) {
  std::string_view content = text.substr(line->begin, line->contentEnd - line->begin);
  size_t first = content.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    line->kind = LineKind::Blank;
    return;
  }
  if (content[first] == ';') {
    line->kind = LineKind::Comment;
    return;
  }
  if (content[first] == '[') {
    size_t close = content.find(']', first + 1);
    if (close == std::string_view::npos) return;  // not a header: kept, never matched
    line->kind = LineKind::Section;
    line->name = TrimBlanks(content.substr(first + 1, close - first - 1));
    return;
  }
  size_t equals = content.find('=');
  if (equals == std::string_view::npos) return;
  line->kind = LineKind::Key;
  line->name = TrimBlanks(content.substr(0, equals));
  // The value span leaves out blanks around the value; for "key = v " it covers just "v", stored
  // as offsets from the start of the whole text.
  size_t vb = equals + 1, ve = content.size();
  while (vb < ve && IsBlank(content[vb])) ++vb;
  while (ve > vb && IsBlank(content[ve - 1])) --ve;
  line->valueBegin = line->begin + vb;
  line->valueEnd = line->begin + ve;
}

}  // namespace

std::string_view TrimBlanks(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

IniDocument ParseIni(std::string_view text) {
  IniDocument doc;
  doc.text = text;
  int section = -1;
  size_t pos = 0;
  while (pos < text.size()) {
    IniLine line;
    line.begin = pos;
    size_t brk = text.find_first_of("\r\n", pos);
    if (brk == std::string_view::npos) {
      line.contentEnd = line.end = text.size();
    } else {
      line.contentEnd = brk;
      line.end = brk + 1;
      // A lone CR also ends a line, and CRLF counts as one break: "a\r\nb" gives a line ending at
      // 3 and another ending at 4.
      if (text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n') ++line.end;
    }
    ClassifyLine(text, &line);
    if (line.kind == LineKind::Section) section = static_cast<int>(doc.lines.size());
    // Header lines carry -1 and the lines after them carry the header's own line index, so a key's
    // section name is doc.lines[line.section].name.
    line.section = line.kind == LineKind::Section ? -1 : section;
    doc.lines.push_back(line);
    pos = line.end;
  }
  return doc;
}

std::string_view KeyValue(const IniDocument& doc, const IniLine& line) {
  std::string_view v = doc.text.substr(line.valueBegin, line.valueEnd - line.valueBegin);
  // Only a matching pair of outer quotes is removed: 'x' gives x, while 'x" stays whole.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return v;
}

std::vector<size_t> SectionHeaders(const IniDocument& doc, std::string_view section) {
  std::vector<size_t> headers;
  for (size_t i = 0; i < doc.lines.size(); ++i)
    if (doc.lines[i].kind == LineKind::Section && SameName(doc.lines[i].name, section)) headers.push_back(i);
  return headers;
}

long FindKey(const IniDocument& doc, std::string_view section, std::string_view key) {
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    const IniLine& line = doc.lines[i];
    if (line.kind != LineKind::Key || line.section < 0 || !SameName(line.name, key)) continue;
    // Keys under any repeated header of the same name count, and the first match in file order
    // wins.
    if (SameName(doc.lines[static_cast<size_t>(line.section)].name, section)) return static_cast<long>(i);
  }
  return -1;
}

}  // namespace platform::profile
