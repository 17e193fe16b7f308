#include "local_reference.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Backslashes separate folders as slashes do.
std::string Slashed(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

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
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The local path of a file URL: no host but localhost, escapes decoded.
std::optional<std::string> FileUrlPath(const std::string& url) {
  std::string rest = url.substr(5);  // after "file:"
  if (rest.rfind("//", 0) == 0) {
    size_t slash = rest.find('/', 2);
    std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!host.empty() && host != "localhost") return std::nullopt;
    rest = slash == std::string::npos ? std::string() : rest.substr(slash);
  }
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
      path += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
      i += 2;
    } else {
      path += rest[i];
    }
  }
  // "file:///C:/x" names the drive path "C:/x".
  if (path.size() >= 3 && path[0] == '/' && std::isalpha(static_cast<unsigned char>(path[1])) && path[2] == ':')
    path.erase(0, 1);
  return path;
}

bool IsAbsolute(const std::string& path) {
  return !path.empty() && (path[0] == '/' || fs::path(path).is_absolute() ||
                           (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':'));
}

// A path (or file URL) as a local path; none for other schemes.
std::optional<std::string> LocalPathOf(const std::string& reference) {
  std::optional<std::string> scheme = SchemeOf(reference);
  if (!scheme) return Slashed(reference);
  if (*scheme != "file") return std::nullopt;
  std::optional<std::string> path = FileUrlPath(reference);
  if (!path) return std::nullopt;
  return Slashed(*path);
}

bool Inside(const fs::path& root, const fs::path& candidate) {
  auto r = root.begin();
  auto c = candidate.begin();
  for (; r != root.end(); ++r, ++c) {
    if (r->empty()) continue;  // a trailing separator
    if (c == candidate.end() || *r != *c) return false;
  }
  return true;
}

}  // namespace

std::string DocumentFolderTree(const std::string& documentPath) {
  std::error_code error;
  fs::path absolute = fs::absolute(fs::path(Slashed(documentPath)), error);
  if (error) return {};
  fs::path canonical = fs::weakly_canonical(absolute, error);
  if (error) return {};
  return canonical.parent_path().string();
}

std::optional<std::string> ResolveLocalReference(const std::string& root, const std::string& base,
                                                 const std::string& systemId) {
  if (root.empty() || systemId.empty()) return std::nullopt;
  std::optional<std::string> scheme = SchemeOf(systemId);
  std::optional<std::string> target = LocalPathOf(systemId);
  if (!target) return std::nullopt;
  fs::path candidate;
  if (scheme) {
    // A file URL: absolute by its form, allowed where it points inside.
    if (!IsAbsolute(*target)) return std::nullopt;
    candidate = fs::path(*target);
  } else {
    if (IsAbsolute(*target)) return std::nullopt;
    fs::path folder = fs::path(root);
    if (!base.empty()) {
      std::optional<std::string> basePath = LocalPathOf(base);
      if (!basePath || !IsAbsolute(*basePath)) return std::nullopt;
      folder = fs::path(*basePath).parent_path();
    }
    candidate = folder / fs::path(*target);
  }
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(candidate, error);
  if (error || !Inside(fs::path(root), resolved)) return std::nullopt;
  // Follows links: what a link leads to must be a regular file as well.
  if (!fs::is_regular_file(resolved, error) || error) return std::nullopt;
  return resolved.string();
}
