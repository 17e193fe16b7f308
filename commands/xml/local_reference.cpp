#include "local_reference.h"

#include <algorithm>
#include <cctype>

#include <host/final_path.h>

namespace {

// Backslashes separate folders as slashes do.
std::string Slashed(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// A URI scheme has at least two characters, so "C:" stays a drive.
std::optional<std::string> SchemeOf(const std::string& text) {
  size_t colon = text.find(':');
  if (colon == std::string::npos || colon < 2) return std::nullopt;
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
  for (size_t i = 1; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  std::string scheme = text.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), Lower);
  return scheme;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool StartsWithTwoSeparators(const std::string& slashed) { return slashed.rfind("//", 0) == 0; }

struct FileUrl {
  bool foreignHost = false;
  std::string path;  // slashed, escapes decoded
};

// "file:" then an optional "//" authority (empty or localhost is this
// machine) and the path. Separators of either kind count, as Windows reads them.
FileUrl SplitFileUrl(const std::string& url) {
  FileUrl parts;
  std::string rest = Slashed(url.substr(5));
  if (StartsWithTwoSeparators(rest)) {
    size_t slash = rest.find('/', 2);
    std::string host = Unescaped(rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2));
    std::transform(host.begin(), host.end(), host.begin(), Lower);
    parts.foreignHost = !host.empty() && host != "localhost";
    rest = slash == std::string::npos ? std::string() : rest.substr(slash);
  }
  parts.path = Slashed(Unescaped(rest));
  // "file:///C:/x" names the drive path "C:/x".
  if (parts.path.size() >= 3 && parts.path[0] == '/' && std::isalpha(static_cast<unsigned char>(parts.path[1])) &&
      parts.path[2] == ':')
    parts.path.erase(0, 1);
  return parts;
}

bool IsAbsolute(const std::string& slashed) {
  return !slashed.empty() &&
         (slashed[0] == '/' || (slashed.size() >= 2 && std::isalpha(static_cast<unsigned char>(slashed[0])) && slashed[1] == ':'));
}

// A path (or file URL) as a local path; none for other schemes and hosts.
std::optional<std::string> LocalPathOf(const std::string& reference) {
  std::optional<std::string> scheme = SchemeOf(reference);
  if (!scheme) return Slashed(reference);
  if (*scheme != "file") return std::nullopt;
  FileUrl url = SplitFileUrl(reference);
  if (url.foreignHost || StartsWithTwoSeparators(url.path)) return std::nullopt;
  return url.path;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool Inside(const std::string& root, const std::string& path) {
  std::string r = Slashed(root), p = Slashed(path);
  if (r.empty()) return false;
  if (r.back() != '/') r += '/';
  return p.size() > r.size() && p.compare(0, r.size(), r) == 0;
}

// Closed however the scope ends (the paths made while it is open may run
// out of memory).
struct HeldHandle {
  explicit HeldHandle(HANDLE opened) : handle(opened) {}
  ~HeldHandle() {
    if (Opened()) CloseHandle(handle);
  }
  HeldHandle(const HeldHandle&) = delete;
  HeldHandle& operator=(const HeldHandle&) = delete;
  bool Opened() const { return handle != INVALID_HANDLE_VALUE; }
  HANDLE handle;
};

// Windows opens a device, not a file, for these names in any folder and with
// any extension ("aux.dtd", "sub/nul.txt"), blanks and dots at the end
// ignored; COM and LPT also with the code page's superscript digits.
bool IsDeviceName(std::string component) {
  size_t dot = component.find('.');
  if (dot != std::string::npos) component.erase(dot);
  while (!component.empty() && (component.back() == ' ' || component.back() == '.')) component.pop_back();
  std::transform(component.begin(), component.end(), component.begin(), Lower);
  for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$"})
    if (component == device) return true;
  if (component.size() != 4 || (component.compare(0, 3, "com") != 0 && component.compare(0, 3, "lpt") != 0))
    return false;
  const unsigned char digit = static_cast<unsigned char>(component[3]);
  return (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

bool NamesADevice(const std::string& path) {
  const std::string slashed = Slashed(path);
  size_t start = 0;
  while (start <= slashed.size()) {
    size_t end = slashed.find('/', start);
    if (end == std::string::npos) end = slashed.size();
    if (IsDeviceName(slashed.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool NamesAHost(const std::string& reference) {
  std::optional<std::string> scheme = SchemeOf(reference);
  if (!scheme) return StartsWithTwoSeparators(Slashed(reference));
  if (*scheme != "file") return Slashed(reference).compare(scheme->size() + 1, 2, "//") == 0;
  FileUrl url = SplitFileUrl(reference);
  return url.foreignHost || StartsWithTwoSeparators(url.path);
}

HANDLE OpenReferenceForReading(const char* path) {
  return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

ReferenceRoot DocumentFolderTree(const std::string& documentPath) {
  if (documentPath.empty() || NamesAHost(documentPath)) return {};
  std::string named = FolderOf(FullPathOf(documentPath.c_str()));
  HeldHandle file(OpenReferenceForReading(documentPath.c_str()));
  if (!file.Opened()) return {};
  std::string onDisk = named.empty() ? std::string() : FolderOf(FinalPathOf(file.handle));
  if (named.empty() || onDisk.empty()) return {};
  return {named, onDisk};
}

std::optional<std::string> ResolveLocalReference(const ReferenceRoot& root, const std::string& base,
                                                 const std::string& systemId, ReferenceOpener open) {
  if (root.named.empty() || root.onDisk.empty() || systemId.empty() || NamesAHost(systemId)) return std::nullopt;
  std::optional<std::string> target = LocalPathOf(systemId);
  if (!target) return std::nullopt;
  std::string candidate;
  if (SchemeOf(systemId)) {
    // A file URL: absolute by its form, allowed where it points inside.
    if (!IsAbsolute(*target)) return std::nullopt;
    candidate = *target;
  } else {
    if (IsAbsolute(*target)) return std::nullopt;
    std::string folder = root.named;
    if (!base.empty()) {
      std::optional<std::string> basePath = LocalPathOf(base);
      if (!basePath || !IsAbsolute(*basePath)) return std::nullopt;
      folder = FolderOf(*basePath);
    }
    candidate = folder + "/" + *target;
  }
  // By its text first, so that nothing outside the tree and no device is
  // opened; then where the file system finds it, so that a link cannot lead
  // out.
  std::string full = FullPathOf(candidate.c_str());
  if (full.empty()) return std::nullopt;
  size_t rootLength = 0;
  if (Inside(root.named, full)) {
    rootLength = root.named.size();
  } else if (Inside(root.onDisk, full)) {
    rootLength = root.onDisk.size();
  } else {
    return std::nullopt;
  }
  if (NamesADevice(full.substr(rootLength))) return std::nullopt;
  HeldHandle file(open(full.c_str()));
  if (!file.Opened()) return std::nullopt;
  std::string final = GetFileType(file.handle) == FILE_TYPE_DISK ? FinalPathOf(file.handle) : std::string();
  if (final.empty() || !Inside(root.onDisk, final)) return std::nullopt;
  return final;
}
