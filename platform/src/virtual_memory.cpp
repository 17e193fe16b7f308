// VirtualAlloc and VirtualFree over anonymous mappings: a reservation is a
// mapping without access, committing gives pages access, decommitting drops
// their contents (they come back as zero) and their access.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include <platform_testing.h>
#include <windows.h>

namespace {

struct Reservation {
  uintptr_t base;
  size_t bytes;  // whole pages
};

struct ReservationTable {
  std::mutex lock;
  std::vector<Reservation> reservations;
};

ReservationTable& Table() {
  static ReservationTable* table = new ReservationTable;  // lives until exit: libraries release late
  return *table;
}

uintptr_t PageBytes() {
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  return page;
}

// The pages holding [address, address + bytes), when they lie inside one
// reservation: the first of them and their length in bytes.
bool FindPages(ReservationTable& table, uintptr_t address, size_t bytes, uintptr_t* first, size_t* length) {
  const uintptr_t page = PageBytes();
  if (bytes > UINTPTR_MAX - address) return false;
  const uintptr_t start = address & ~(page - 1);
  const uintptr_t end = address + bytes;
  if (end > UINTPTR_MAX - (page - 1)) return false;
  const uintptr_t pageEnd = (end + page - 1) & ~(page - 1);
  for (const Reservation& r : table.reservations) {
    if (start >= r.base && pageEnd <= r.base + r.bytes) {
      *first = start;
      *length = static_cast<size_t>(pageEnd - start);
      return true;
    }
  }
  return false;
}

Reservation* ReservationAt(ReservationTable& table, uintptr_t base) {
  for (Reservation& r : table.reservations)
    if (r.base == base) return &r;
  return nullptr;
}

bool ProtectionFlags(DWORD protection, int* flags) {
  switch (protection) {
    case PAGE_NOACCESS: *flags = PROT_NONE; return true;
    case PAGE_READWRITE: *flags = PROT_READ | PROT_WRITE; return true;
    default: return false;
  }
}

LPVOID Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace

extern "C" LPVOID WINAPI VirtualAlloc(LPVOID address, size_t bytes, DWORD type, DWORD protection) {
  int flags = 0;
  if (bytes == 0 || (type & (MEM_COMMIT | MEM_RESERVE)) == 0 || (type & ~(MEM_COMMIT | MEM_RESERVE)) != 0 ||
      !ProtectionFlags(protection, &flags)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  ReservationTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  if (address == nullptr) {
    // MEM_COMMIT alone reserves as well, as on Windows.
    const uintptr_t page = PageBytes();
    if (bytes > SIZE_MAX - (page - 1)) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    const size_t whole = (bytes + page - 1) & ~(page - 1);
    void* base = mmap(nullptr, whole, (type & MEM_COMMIT) ? flags : PROT_NONE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    table.reservations.push_back(Reservation{reinterpret_cast<uintptr_t>(base), whole});
    return base;
  }
  if (type & MEM_RESERVE) return Fail(ERROR_INVALID_PARAMETER);
  uintptr_t first = 0;
  size_t length = 0;
  if (!FindPages(table, reinterpret_cast<uintptr_t>(address), bytes, &first, &length)) {
    return Fail(ERROR_INVALID_ADDRESS);
  }
  // Committed pages keep their bytes; the others were dropped when they were
  // decommitted, or never touched.
  if (mprotect(reinterpret_cast<void*>(first), length, flags) != 0) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  return reinterpret_cast<LPVOID>(first);
}

extern "C" BOOL WINAPI VirtualFree(LPVOID address, size_t bytes, DWORD type) {
  ReservationTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  if (type == MEM_RELEASE) {
    Reservation* r = ReservationAt(table, at);
    if (bytes != 0 || r == nullptr) {
      SetLastError(bytes != 0 ? ERROR_INVALID_PARAMETER : ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    munmap(address, r->bytes);
    table.reservations.erase(table.reservations.begin() + (r - table.reservations.data()));
    return TRUE;
  }
  if (type != MEM_DECOMMIT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uintptr_t first = 0;
  size_t length = 0;
  if (bytes == 0) {
    // The whole reservation, named by its base.
    const Reservation* r = ReservationAt(table, at);
    if (r != nullptr) {
      first = r->base;
      length = r->bytes;
    }
  } else {
    FindPages(table, at, bytes, &first, &length);
  }
  if (length == 0) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  void* start = reinterpret_cast<void*>(first);
  if (madvise(start, length, MADV_DONTNEED) != 0 || mprotect(start, length, PROT_NONE) != 0) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  return TRUE;
}

namespace platform {

size_t VirtualReservedBytes() {
  ReservationTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  size_t bytes = 0;
  for (const Reservation& r : table.reservations) bytes += r.bytes;
  return bytes;
}

size_t VirtualResidentBytes() {
  ReservationTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  size_t bytes = 0;
  for (const Reservation& r : table.reservations) bytes += ResidentBytes(reinterpret_cast<void*>(r.base), r.bytes);
  return bytes;
}

}  // namespace platform
