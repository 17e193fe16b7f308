// Tables of outcomes that the Linux tests and the Windows program under Wine
// check alike: each check names a case and says whether it held. Files are
// made and read through the Windows calls only, so one source serves both.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

struct OutcomeCheck {
  std::string name;
  bool held;
  std::string detail;  // what was seen, when it did not hold
};
using OutcomeChecks = std::vector<OutcomeCheck>;

namespace outcome {

// "\" on Windows, "/" on Linux: the folder given to a table is a full path in
// the system's own form.
inline constexpr char kSeparator =
#if defined(_WIN32)
    '\\';
#else
    '/';
#endif

inline std::string Join(const std::string& folder, const std::string& name) { return folder + kSeparator + name; }

// The bytes of a file, or "(missing)".
inline std::string Read(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(missing)";
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  CloseHandle(file);
  return bytes;
}

inline bool Write(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size();
  return CloseHandle(file) && ok;
}

inline bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Non-printing bytes written as \xNN, so a detail reads the same on both systems.
inline std::string Shown(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      out.append("\\x").append(1, kHex[c >> 4]).append(1, kHex[c & 15]);
    }
  }
  return out;
}

inline OutcomeCheck Same(const std::string& name, const std::string& seen, const std::string& expected) {
  return {name, seen == expected, "saw \"" + Shown(seen) + "\", expected \"" + Shown(expected) + "\""};
}

inline OutcomeCheck Holds(const std::string& name, bool held) { return {name, held, "did not hold"}; }

}  // namespace outcome
