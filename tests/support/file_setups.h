// Set-ups that a save must survive: a folder on another file system, a user
// without the rights of the one running the tests, and what a file's
// identity and owner are.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace file_setups {

// Owner, mode and identity of a file (links not followed, so a link is seen as a link).
struct FileFacts {
  bool exists = false;
  bool isLink = false;
  ino_t inode = 0;
  nlink_t links = 0;
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
};

inline FileFacts Facts(const std::string& path) {
  FileFacts facts;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return facts;
  facts = {true, S_ISLNK(st.st_mode) != 0, st.st_ino, st.st_nlink, st.st_uid, st.st_gid, st.st_mode & 07777};
  return facts;
}

inline dev_t DeviceOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_dev : 0;
}

// A new folder on a file system other than that of near, or "" when the
// machine has no second one (tmpfs at /dev/shm is the usual one).
inline std::string FolderOnAnotherFileSystem(const std::string& near) {
  for (const char* base : {"/dev/shm", "/run/shm"}) {
    std::string pattern = std::string(base) + "/orvek-other-XXXXXX";
    if (!mkdtemp(pattern.data())) continue;
    if (DeviceOf(pattern) != DeviceOf(near)) return pattern;
    rmdir(pattern.c_str());
  }
  return "";
}

// The user whose rights the unprivileged runs get when the tests run as root.
inline bool UnprivilegedUser(uid_t* uid, gid_t* gid) {
  if (geteuid() != 0) {
    *uid = geteuid();
    *gid = getegid();
    return true;
  }
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) return false;
  *uid = nobody->pw_uid;
  *gid = nobody->pw_gid;
  return true;
}

// Runs body with an ordinary user's rights: as root in a child process that
// has become that user (root would bypass every permission), otherwise right
// here. True when body returned true.
inline bool RunUnprivileged(const std::function<bool()>& body) {
  if (geteuid() != 0) return body();
  uid_t uid;
  gid_t gid;
  if (!UnprivilegedUser(&uid, &gid)) return false;
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    bool ok = setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0 && body();
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace file_setups
