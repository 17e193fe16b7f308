// WritePrivateProfileStringA: sets, adds or deletes one key, or deletes a
// section, and rewrites the file with every other line unchanged.
#include <string>

#include <windows.h>

#include "profile_ini.h"

namespace {

using namespace platform::profile;

constexpr char kLineBreak[] = "\r\n";

std::string WithoutLines(const IniDocument& doc, const std::vector<bool>& drop) {
  std::string out;
  for (size_t i = 0; i < doc.lines.size(); ++i)
    if (!drop[i]) out.append(doc.text.substr(doc.lines[i].begin, doc.lines[i].end - doc.lines[i].begin));
  return out;
}

// Every occurrence of the section, header and lines, goes. False: nothing to delete.
bool DeleteSection(const IniDocument& doc, std::string_view section, std::string* out) {
  std::vector<bool> drop(doc.lines.size(), false);
  bool any = false;
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    const IniLine& line = doc.lines[i];
    size_t header = line.kind == LineKind::Section ? i : static_cast<size_t>(line.section);
    if (line.kind != LineKind::Section && line.section < 0) continue;
    if (SameName(doc.lines[header].name, section)) drop[i] = any = true;
  }
  if (any) *out = WithoutLines(doc, drop);
  return any;
}

bool DeleteKey(const IniDocument& doc, std::string_view section, std::string_view key, std::string* out) {
  std::vector<bool> drop(doc.lines.size(), false);
  bool any = false;
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    const IniLine& line = doc.lines[i];
    if (line.kind != LineKind::Key || line.section < 0 || !SameName(line.name, key)) continue;
    if (SameName(doc.lines[static_cast<size_t>(line.section)].name, section)) drop[i] = any = true;
  }
  if (any) *out = WithoutLines(doc, drop);
  return any;
}

std::string SetKey(const IniDocument& doc, std::string_view section, std::string_view key, std::string_view value) {
  std::string_view text = doc.text;
  std::string out;
  long found = FindKey(doc, section, key);
  if (found >= 0) {
    // In place: the line up to its old value stays, and so does its line break.
    const IniLine& line = doc.lines[static_cast<size_t>(found)];
    out.append(text.substr(0, line.valueBegin));
    out.append(value);
    out.append(text.substr(line.contentEnd));
    return out;
  }
  std::string entry = std::string(key) + "=" + std::string(value) + kLineBreak;
  std::vector<size_t> headers = SectionHeaders(doc, section);
  if (!headers.empty()) {
    // After the last line of the section's first occurrence that holds
    // something, so blank lines and comments before the next header stay there.
    size_t last = headers.front();
    for (size_t i = last + 1; i < doc.lines.size() && doc.lines[i].kind != LineKind::Section; ++i)
      if (doc.lines[i].kind != LineKind::Blank && doc.lines[i].kind != LineKind::Comment) last = i;
    const IniLine& after = doc.lines[last];
    out.append(text.substr(0, after.end));
    if (after.end == after.contentEnd) out.append(kLineBreak);  // last line of the file had no break
    out.append(entry);
    out.append(text.substr(after.end));
    return out;
  }
  out.assign(text);
  if (!out.empty() && out.back() != '\n' && out.back() != '\r') out.append(kLineBreak);
  out.append("[").append(section).append("]").append(kLineBreak);
  out.append(entry);
  return out;
}

}  // namespace

extern "C" BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  if (!section) return !key && !value ? TRUE : FALSE;  // all three null: a flush, and nothing is cached
  std::string path = ProfilePath(fileName);
  if (path.empty()) return FALSE;
  // Texts are written as they are, as Windows does, even where they would not
  // read back; the INI store refuses those itself.
  std::string_view sectionName = TrimBlanks(section);

  std::string text;
  ReadResult read = ReadWholeFile(path, &text);
  if (read == ReadResult::Failed) return FALSE;
  IniDocument doc = ParseIni(text);
  std::string updated;
  if (!key) {
    if (!DeleteSection(doc, sectionName, &updated)) return TRUE;
  } else if (!value) {
    if (!DeleteKey(doc, sectionName, TrimBlanks(key), &updated)) return TRUE;
  } else {
    updated = SetKey(doc, sectionName, TrimBlanks(key), value);
  }
  return ReplaceWholeFile(path, updated) ? TRUE : FALSE;
}
