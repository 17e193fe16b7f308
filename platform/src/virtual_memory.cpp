// VirtualAlloc and VirtualFree over anonymous mappings: a reservation is a
// mapping without access, committing gives pages access, decommitting drops
// their contents (they come back as zero) and their access. The table knows
// which pages have access, so that the count of pages in memory asks the
// system about those only (qemu's mincore fails on a range with pages
// without access; such pages hold nothing).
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
  size_t bytes;                 // whole pages
  std::vector<bool> accessible; // one per page: committed with access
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

Reservation* ReservationHolding(ReservationTable& table, uintptr_t address) {
  for (Reservation& r : table.reservations)
    if (address >= r.base && address - r.base < r.bytes) return &r;
  return nullptr;
}

void MarkAccess(ReservationTable& table, uintptr_t first, size_t length, bool accessible) {
  Reservation* r = ReservationHolding(table, first);
  if (r == nullptr) return;
  const size_t from = (first - r->base) / PageBytes();
  for (size_t i = 0; i < length / PageBytes(); ++i) r->accessible[from + i] = accessible;
}

// Bytes of [first, first + length) (whole pages with access) in memory now.
size_t ResidentOfAccessible(uintptr_t first, size_t length) {
  const uintptr_t page = PageBytes();
  std::vector<unsigned char> flags(length / page);
  if (flags.empty() || mincore(reinterpret_cast<void*>(first), length, flags.data()) != 0) return 0;
  size_t resident = 0;
  for (unsigned char f : flags) resident += (f & 1) ? page : 0;
  return resident;
}

// Pages of a reservation without access are never in memory: they were
// dropped when decommitted, or never committed.
size_t ResidentBytesLocked(ReservationTable& table, uintptr_t first, uintptr_t end) {
  const uintptr_t page = PageBytes();
  size_t resident = 0;
  uintptr_t runStart = first;
  for (uintptr_t at = first; at < end; at += page) {
    const Reservation* r = ReservationHolding(table, at);
    if (r != nullptr && !r->accessible[(at - r->base) / page]) {
      resident += ResidentOfAccessible(runStart, at - runStart);
      runStart = at + page;
    }
  }
  return resident + ResidentOfAccessible(runStart, end - runStart);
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
    table.reservations.push_back(
        Reservation{reinterpret_cast<uintptr_t>(base), whole, std::vector<bool>(whole / page, (type & MEM_COMMIT) && flags != PROT_NONE)});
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
  MarkAccess(table, first, length, flags != PROT_NONE);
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
  MarkAccess(table, first, length, false);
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
  for (const Reservation& r : table.reservations) bytes += ResidentBytesLocked(table, r.base, r.base + r.bytes);
  return bytes;
}

size_t ResidentBytes(const void* start, size_t bytes) {
  if (bytes == 0) return 0;
  const uintptr_t page = PageBytes();
  const uintptr_t first = reinterpret_cast<uintptr_t>(start) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes + page - 1) & ~(page - 1);
  ReservationTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  return ResidentBytesLocked(table, first, end);
}

}  // namespace platform
