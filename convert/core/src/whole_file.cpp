#include <convert/whole_file.h>

#include <windows.h>

namespace {

// Closes the file on every way out, std::bad_alloc from the caller's hold
// included.
class HeldFile {
 public:
  explicit HeldFile(const char* path)
      : handle_(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr)) {}
  ~HeldFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Handle() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

bool whole_file_detail::Read(const char* path, HoldFunction hold, void* context, size_t* size) {
  *size = 0;
  if (path == nullptr) return false;
  HeldFile file(path);
  // A folder does not open; a pipe or device opens without waiting and says
  // what it is.
  if (!file.IsOpen() || GetFileType(file.Handle()) != FILE_TYPE_DISK) return false;
  DWORD high = 0;
  // A size the system cannot tell comes back as INVALID_FILE_SIZE, past the
  // ceiling.
  const DWORD low = GetFileSize(file.Handle(), &high);
  const uint64_t bytes = (uint64_t{high} << 32) | low;
  if (bytes > kConversionMemoryCeiling) return false;
  unsigned char* room = hold(context, static_cast<size_t>(bytes));
  if (room == nullptr && bytes != 0) return false;
  DWORD done = 0;
  // A file that shrank since its size was taken comes short; one that grew
  // is read to the size taken.
  if (bytes != 0 && (!ReadFile(file.Handle(), room, static_cast<DWORD>(bytes), &done, nullptr) || done != bytes)) {
    return false;
  }
  *size = static_cast<size_t>(bytes);
  return true;
}
