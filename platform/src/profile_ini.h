// The INI text as the profile functions see it: lines with their kind and the
// spans of names and values, so that a write can change one line and keep
// every other byte of the file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::profile {

enum class LineKind { Blank, Comment, Section, Key, Other };

struct IniLine {
  size_t begin = 0;       // first byte of the line
  size_t contentEnd = 0;  // end of the line without its line break
  size_t end = 0;         // after the line break (CRLF, LF or CR), if any
  LineKind kind = LineKind::Other;
  std::string_view name;  // trimmed section or key name
  size_t valueBegin = 0;  // key lines: trimmed value span, quotes still on
  size_t valueEnd = 0;
  int section = -1;       // index of the header line this line belongs to, -1 before any
};

struct IniDocument {
  std::string_view text;
  std::vector<IniLine> lines;
};

// Splits text into lines; the document refers into text, which must outlive it.
IniDocument ParseIni(std::string_view text);

std::string_view TrimBlanks(std::string_view s);
bool SameName(std::string_view a, std::string_view b);

// The value of a key line without blanks and without matching outer quotes.
std::string_view KeyValue(const IniDocument& doc, const IniLine& line);

// Lines of section headers whose name matches, in file order.
std::vector<size_t> SectionHeaders(const IniDocument& doc, std::string_view section);
// The first key line named key in any occurrence of section, or -1.
long FindKey(const IniDocument& doc, std::string_view section, std::string_view key);

// The path a profile file name means: a name without a folder lies in the
// Windows directory. Empty for a null name.
std::string ProfilePath(const char* fileName);

enum class ReadResult { Ok, Missing, Failed };
ReadResult ReadWholeFile(const std::string& path, std::string* text);
// Replaces the file's contents whole (ReplaceFileContents): a failed write
// keeps the old file; a read-only file is refused.
bool ReplaceWholeFile(const std::string& path, const std::string& text);

}  // namespace platform::profile
