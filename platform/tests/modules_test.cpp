// Library loading with the Windows rules: names, search order, handles.
#include <gtest/gtest.h>

#include <scratch_folder.h>

#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <string>

#include <platform_testing.h>
#include <windows.h>

namespace {

namespace fs = std::filesystem;

// Tessary.dll lies in the program's folder (build/bin).
TEST(Modules, NameWithoutExtensionGetsDllAndIsFoundInTheProgramFolder) {
  HMODULE a = LoadLibraryA("Tessary");
  ASSERT_NE(a, nullptr);
  uintptr_t value = reinterpret_cast<uintptr_t>(a);
  EXPECT_LE(value, 0xFFFFFFFFu) << "a handle fits a 32-bit word";
  HMODULE b = LoadLibraryA("Tessary.dll");
  EXPECT_EQ(a, b) << "the same library gives the same handle";
  EXPECT_EQ(platform::ModuleLoadCount("Tessary.dll"), 2u);
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_NE(GetProcAddress(b, "AddReference"), nullptr) << "still loaded after one FreeLibrary";
  EXPECT_TRUE(FreeLibrary(b));
  EXPECT_EQ(platform::ModuleLoadCount("Tessary.dll"), 0u);
  EXPECT_FALSE(FreeLibrary(b)) << "a released handle is no longer valid";
}

TEST(Modules, DecoratedNamesAreLookedUpWithTheirAtSigns) {
  HMODULE m = LoadLibraryA("Tessary.dll");
  ASSERT_NE(m, nullptr);
  EXPECT_NE(GetProcAddress(m, "?Constructor@@YAXXZ"), nullptr);
  EXPECT_EQ(GetProcAddress(m, "?Constructor@@YAXXZ"), GetProcAddress(m, "?Destructor@@YAXXZ"))
      << "one function under both names";
  EXPECT_EQ(GetProcAddress(m, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  // Only the module's own exports: not those of the libraries it depends on.
  EXPECT_EQ(GetProcAddress(m, "malloc"), nullptr);
  EXPECT_EQ(GetProcAddress(m, "LoadLibraryA"), nullptr);
  FreeLibrary(m);
}

TEST(Modules, SearchesTheCurrentFolderThenPath) {
  const ScratchFolder scratch("orvek-modules");
  const fs::path& root = scratch.Folder();
  fs::create_directories(root / "cwd");
  fs::create_directories(root / "onpath");
  fs::path built = fs::path(ORVEK_BIN_DIR) / "Tessary.dll";
  fs::copy_file(built, root / "cwd" / "CwdCopy.dll", fs::copy_options::overwrite_existing);
  fs::copy_file(built, root / "onpath" / "PathCopy.dll", fs::copy_options::overwrite_existing);

  char saved[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, saved), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA((root / "cwd").c_str()));
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (root / "onpath").c_str(), 1);

  HMODULE inCwd = LoadLibraryA("CwdCopy");
  HMODULE onPath = LoadLibraryA("PathCopy.dll");
  HMODULE nowhere = LoadLibraryA("NotAnywhere.dll");
  EXPECT_NE(inCwd, nullptr);
  EXPECT_NE(onPath, nullptr);
  EXPECT_EQ(nowhere, nullptr);
  EXPECT_NE(inCwd, onPath);
  // A folder in the name: no search, "\" is a separator.
  std::string withBackslashes = (root / "onpath").string() + "\\PathCopy.dll";
  EXPECT_EQ(LoadLibraryA(withBackslashes.c_str()), onPath);

  char name[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(onPath, name, MAX_PATH), 0u);
  EXPECT_EQ(fs::path(name).filename(), "PathCopy.dll");

  FreeLibrary(onPath);
  FreeLibrary(onPath);
  FreeLibrary(inCwd);
  setenv("PATH", oldPath.c_str(), 1);
  SetCurrentDirectoryA(saved);
}

// The runtime keeps its libraries loaded, so a plug-in's load of one by name
// must find the loaded module without looking at any folder.
TEST(Modules, ANameWhoseModuleIsLoadedIsThatModuleWithoutASearch) {
  HMODULE held = LoadLibraryA("Tessary.dll");
  ASSERT_NE(held, nullptr);
  const size_t searches = platform::LibrarySearchCount();
  const struct {
    const char* name;
    const char* what;
  } names[] = {
      {"Tessary.dll", "the same name"},
      {"Tessary", "without the extension"},
      {"TESSARY.DLL", "in other case"},
      {"Tessary.dll.", "with the trailing dot"},
  };
  for (const auto& n : names) {
    EXPECT_EQ(LoadLibraryA(n.name), held) << n.what;
    EXPECT_EQ(platform::LibrarySearchCount(), searches) << n.what;
  }
  EXPECT_EQ(platform::ModuleLoadCount("Tessary.dll"), 1u + std::size(names)) << "each load is one reference";
  for (size_t i = 0; i < std::size(names); ++i) EXPECT_TRUE(FreeLibrary(held));

  // A folder in the name is found by its path, and a hidden library stays
  // missing even while it is loaded.
  std::string path = std::string(ORVEK_BIN_DIR) + "/Tessary.dll";
  EXPECT_EQ(LoadLibraryA(path.c_str()), held);
  EXPECT_EQ(platform::LibrarySearchCount(), searches + 1);
  FreeLibrary(held);
  platform::SetLibraryHidden("tessary.dll", true);
  EXPECT_EQ(LoadLibraryA("Tessary.dll"), nullptr);
  platform::SetLibraryHidden("tessary.dll", false);

  EXPECT_TRUE(FreeLibrary(held));
  EXPECT_EQ(platform::ModuleLoadCount("Tessary.dll"), 0u);
  HMODULE again = LoadLibraryA("Tessary.dll");  // not loaded any more: searched again
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(platform::LibrarySearchCount(), searches + 3);
  FreeLibrary(again);
}

// Handles of unloaded modules are given out again: loads without end never
// run out of them, and none is 0 or one a loaded module holds.
TEST(Modules, HandlesOfUnloadedModulesAreReused) {
  HMODULE held = LoadLibraryA("Tessary.dll");
  ASSERT_NE(held, nullptr);
  const uint32_t heldValue = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(held));
  platform::SetNextModuleHandle(heldValue);
  HMODULE other = LoadLibraryA("Halvenor.dll");
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, held) << "a loaded module's handle is not offered again";
  EXPECT_TRUE(FreeLibrary(other));

  // At the end of the handle space the values start again from the first.
  platform::SetNextModuleHandle(0xFFFF0000u);
  for (int i = 0; i < 3; ++i) {
    HMODULE again = LoadLibraryA("Halvenor.dll");
    ASSERT_NE(again, nullptr) << i;
    EXPECT_NE(again, held) << i;
    EXPECT_NE(GetProcAddress(again, "?GetArraySize@@YAHPAK@Z"), nullptr) << i;
    EXPECT_TRUE(FreeLibrary(again));
  }
  EXPECT_TRUE(FreeLibrary(held));
}

TEST(Modules, BadArgumentsAreRefused) {
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_EQ(LoadLibraryA(""), nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, "AddReference"), nullptr);
  EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(uintptr_t{0x7}), "AddReference"), nullptr);
  EXPECT_FALSE(FreeLibrary(nullptr));
}

}  // namespace
