// Makes the hostile files of the cached store's tests at full size and opens
// one as OPEN CACHED INI STORE does, reporting the load's processor time and
// entries; closing the store writes the file back. Run it under
// /usr/bin/time -v for the peak memory.
//   datastore_hostile_files colliding FILE BLOCKS   2^BLOCKS keys sharing one byte hash
//   datastore_hostile_files ordinary FILE COUNT LENGTH
//   datastore_hostile_files long-line FILE MIB      one entry whose value is MIB MiB
//   datastore_hostile_files nul FILE                "a=1<NUL>x" then "b=2"
//   datastore_hostile_files open FILE
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include <host/core_data.h>
#include <runtime/core_block.h>

#include <hostile_store_files.h>
#include "cached_ini_file.h"

void* GetCoreData() { return runtime::CoreBlock(); }

namespace {

long long FileBytes(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

int Write(const char* path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  std::printf("%s: %lld bytes\n", path, FileBytes(path));
  return 0;
}

int Usage() {
  std::fprintf(stderr, "usage: datastore_hostile_files colliding FILE BLOCKS | ordinary FILE COUNT LENGTH |"
                       " long-line FILE MIB | nul FILE | open FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string what = argv[1];
  const char* path = argv[2];
  if (what == "colliding" && argc == 4)
    return Write(path, hostile_store::IniText("", hostile_store::CollidingKeys("", std::atoi(argv[3]))));
  if (what == "ordinary" && argc == 5)
    return Write(path, hostile_store::IniText("", hostile_store::OrdinaryKeys(std::atoi(argv[3]), std::atoi(argv[4]))));
  if (what == "long-line" && argc == 4) {
    std::ofstream out(path, std::ios::binary);
    out << "k=";
    std::string mebibyte(size_t{1} << 20, 'v');
    for (int i = 0; i < std::atoi(argv[3]); ++i) out << mebibyte;
    out << "\n";
    out.close();
    std::printf("%s: %lld bytes\n", path, FileBytes(path));
    return 0;
  }
  if (what == "nul" && argc == 3) return Write(path, std::string("a=1\0x\nb=2\n", 10));
  if (what == "open" && argc == 3) {
    long long before = FileBytes(path);
    std::clock_t start = std::clock();
    {
      CachedINIFile store(path, true);
      const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
      const unsigned long long entries = store.Entries().size();
      std::printf("load: %.3f s processor time, %llu entries\n", seconds, entries);
    }
    std::printf("file: %lld bytes before, %lld bytes after the store's write\n", before, FileBytes(path));
    return 0;
  }
  return Usage();
}
