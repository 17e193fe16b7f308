// Library loading with the Windows rules the system relies on, over dlopen.
#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <platform_paths.h>
#include <platform_testing.h>
#include <windows.h>

namespace {

struct Module {
  uint32_t handle = 0;
  void* dl = nullptr;
  std::string path;      // resolved file path
  std::string baseName;  // file name without folder
  size_t refs = 0;
};

constexpr uint32_t kHandleStep = 0x00010000;

struct ModuleTable {
  std::vector<Module> modules;
  uint32_t nextHandle = kHandleStep;
  std::map<std::string, size_t> lookups;
  std::map<std::string, size_t> attempts;
  std::map<std::string, size_t> opens;
  size_t searches = 0;  // file-system searches for a library file
  std::vector<std::string> hidden;  // base names LoadLibraryA acts as if missing (tests)
  std::vector<std::string> released;
};

ModuleTable& Table() {
  static ModuleTable* table = new ModuleTable;  // lives until exit: modules unload late
  return *table;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFile(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A file in the folder whose name matches without regard to case, as Windows
// file names do; the exact name is tried first.
std::string FindInFolder(const std::string& folder, const std::string& name) {
  std::string dir = folder.empty() ? "." : folder;
  std::string exact = dir + (dir.back() == '/' ? "" : "/") + name;
  if (IsFile(exact)) return exact;
  DIR* d = opendir(dir.c_str());
  if (!d) return "";
  std::string found;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = dir + (dir.back() == '/' ? "" : "/") + e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

// The file name LoadLibraryA looks for: ".dll" added to a name without an
// extension, a trailing dot meaning "no extension, add none".
std::string WithExtension(std::string name) {
  size_t slash = name.rfind('/');
  std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  if (!file.empty() && file.back() == '.') {
    name.pop_back();
  } else if (file.find('.') == std::string::npos) {
    name += ".dll";
  }
  return name;
}

bool IsHidden(const std::string& baseName) {
  for (const std::string& hidden : Table().hidden)
    if (strcasecmp(baseName.c_str(), hidden.c_str()) == 0) return true;
  return false;
}

// As on Windows, a name without a folder whose module is already loaded is
// that module, wherever it was found: no search.
Module* LoadedByName(const std::string& name) {
  if (name.find('/') != std::string::npos || IsHidden(name)) return nullptr;
  for (Module& m : Table().modules)
    if (strcasecmp(m.baseName.c_str(), name.c_str()) == 0) return &m;
  return nullptr;
}

std::string ResolveLibrary(const std::string& name) {
  ++Table().searches;
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) {
    return FindInFolder(name.substr(0, slash + 1), name.substr(slash + 1));
  }
  std::vector<std::string> folders = {platform::ProgramFolder()};
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) folders.push_back(cwd);
  if (const char* path = std::getenv("PATH")) {
    std::string all = path;
    size_t start = 0;
    while (start <= all.size()) {
      size_t end = all.find(':', start);
      if (end == std::string::npos) end = all.size();
      if (end > start) folders.push_back(all.substr(start, end - start));
      start = end + 1;
    }
  }
  for (const std::string& folder : folders) {
    std::string found = FindInFolder(folder, name);
    if (!found.empty()) return found;
  }
  return "";
}

Module* FindByHandle(HMODULE h) {
  uint32_t value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
  if (value == 0) return nullptr;
  for (Module& m : Table().modules)
    if (m.handle == value) return &m;
  return nullptr;
}

HMODULE AsHandle(uint32_t value) { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(value)); }

// A value no loaded module holds: as a base address on Windows, a handle is
// free again once its module is unloaded, so loads without end never run out.
uint32_t FreeHandle(ModuleTable& table) {
  for (;;) {
    const uint32_t value = table.nextHandle;
    table.nextHandle += kHandleStep;
    if (table.nextHandle == 0) table.nextHandle = kHandleStep;
    if (FindByHandle(AsHandle(value)) == nullptr) return value;
  }
}

}  // namespace

extern "C" HMODULE WINAPI LoadLibraryA(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ModuleTable& table = Table();
  ++table.attempts[name];
  std::string native = WithExtension(platform::NativePath(name));
  if (Module* loaded = LoadedByName(native)) {
    ++loaded->refs;
    ++table.opens[loaded->baseName];
    return AsHandle(loaded->handle);
  }
  std::string path = ResolveLibrary(native);
  if (!path.empty() && IsHidden(BaseName(path))) path.clear();
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  char real[PATH_MAX];
  if (realpath(path.c_str(), real)) path = real;
  for (Module& m : table.modules) {
    if (m.path == path) {
      ++m.refs;
      ++table.opens[m.baseName];
      return AsHandle(m.handle);
    }
  }
  void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  Module m;
  m.handle = FreeHandle(table);
  m.dl = dl;
  m.path = path;
  m.baseName = BaseName(path);
  m.refs = 1;
  table.modules.push_back(m);
  ++table.opens[m.baseName];
  return AsHandle(m.handle);
}

extern "C" FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
  if (!name) return nullptr;
  ++Table().lookups[name];
  Module* m = FindByHandle(module);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // ELF symbol names cannot hold "@": decorated names are stored with "$".
  std::string symbol = name;
  for (char& c : symbol)
    if (c == '@') c = '$';
  void* address = dlsym(m->dl, symbol.c_str());
  // dlsym also searches the library's dependencies; GetProcAddress sees only
  // the module's own exports.
  Dl_info info;
  link_map* map = nullptr;
  if (address && dladdr(address, &info) && dlinfo(m->dl, RTLD_DI_LINKMAP, &map) == 0 && map &&
      info.dli_fbase != reinterpret_cast<void*>(map->l_addr)) {
    address = nullptr;
  }
  if (!address) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(address);
}

extern "C" BOOL WINAPI FreeLibrary(HMODULE module) {
  Module* m = FindByHandle(module);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (--m->refs == 0) {
    void* dl = m->dl;
    Table().released.push_back(m->baseName);
    auto& mods = Table().modules;
    mods.erase(mods.begin() + (m - mods.data()));
    dlclose(dl);
  }
  return TRUE;
}

extern "C" DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  std::string path;
  if (!module) {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return 0;
    path.assign(buf, static_cast<size_t>(n));
  } else if (Module* m = FindByHandle(module)) {
    path = m->path;
  } else {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (!buffer || size == 0) return 0;
  // Windows cuts the name to the buffer and reports the cut length.
  size_t n = path.size() < size ? path.size() : size - 1;
  std::memcpy(buffer, path.data(), n);
  buffer[n] = '\0';
  if (n < path.size()) SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return static_cast<DWORD>(n < path.size() ? size : n);
}

namespace platform {

size_t ProcLookupCount(const std::string& name) {
  auto it = Table().lookups.find(name);
  return it == Table().lookups.end() ? 0 : it->second;
}

void ResetProcLookupCounts() { Table().lookups.clear(); }

size_t LoadAttemptCount(const std::string& name) {
  auto it = Table().attempts.find(name);
  return it == Table().attempts.end() ? 0 : it->second;
}

size_t LibrarySearchCount() { return Table().searches; }

void SetNextModuleHandle(uint32_t value) { Table().nextHandle = value; }

size_t ModuleOpenCount(const std::string& baseName) {
  auto it = Table().opens.find(baseName);
  return it == Table().opens.end() ? 0 : it->second;
}

size_t ModuleLoadCount(const std::string& fileNameOrPath) {
  for (const Module& m : Table().modules)
    if (m.baseName == fileNameOrPath || m.path == fileNameOrPath) return m.refs;
  return 0;
}

std::vector<std::string> ModulesReleased() { return Table().released; }

void ClearModulesReleased() { Table().released.clear(); }

void SetLibraryHidden(const std::string& baseName, bool hidden) {
  auto& names = Table().hidden;
  names.erase(std::remove(names.begin(), names.end(), baseName), names.end());
  if (hidden) names.push_back(baseName);
}

}  // namespace platform
