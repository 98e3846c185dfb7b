/*
 * Gives the current process private surroundings in which the appliance's paths can be used, and
 * puts them back to a known state on request. enter() creates the namespaces, cuts mount
 * propagation, mounts a tmpfs on /var, replaces /dev and, with a private network, raises loopback;
 * propagation is cut first so that the later mounts stay out of the host's view. reset() then
 * refills /var and clears device links and shared memory, and refuses to work unless inside()
 * holds. Errors travel as one-line strings, empty on success.
 */
#include "box.h"

#include "bench/common/files.h"
#include "common-corvane/fd/fd.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace box {
namespace {

bool entered = false;

std::string error_text(const std::string& what) { return what + ": " + std::strerror(errno); }

// An unprivileged process may write gid_map only after setgroups is set to deny, so that write
// comes first. Each map has one entry of length 1: for uid 1000 the line "0 1000 1" makes that
// user root in the namespace and leaves other ids unmapped.
std::string map_to_root(uid_t uid, gid_t gid) {
  bench::write_whole_file("/proc/self/setgroups", "deny");
  if (!bench::write_whole_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n")) return error_text("uid_map");
  if (!bench::write_whole_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n")) return error_text("gid_map");
  return "";
}

std::string bring_up_loopback() {
  const corvane::Fd s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!s.valid()) return error_text("socket");
  struct ifreq ifr {};
  std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
  if (::ioctl(s.get(), SIOCGIFFLAGS, &ifr) != 0) return error_text("loopback flags");
  ifr.ifr_flags = short(ifr.ifr_flags | IFF_UP | IFF_RUNNING);
  if (::ioctl(s.get(), SIOCSIFFLAGS, &ifr) != 0) return error_text("loopback up");
  return "";
}

// Binds the host node host/name over a placeholder at /dev/name.
std::string bind_device(const std::string& host, const char* name) {
  const std::string from = host + "/" + name;
  const std::string to = std::string("/dev/") + name;
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return "";  // not on this host
  if (S_ISLNK(st.st_mode)) {
    char target[256] = {};
    const ssize_t n = ::readlink(from.c_str(), target, sizeof target - 1);
    if (n <= 0 || ::symlink(target, to.c_str()) != 0) return error_text("link " + to);
    return "";
  }
  // A bind mount needs a target of the matching kind: a directory for a directory, a file for a
  // device node.
  if (S_ISDIR(st.st_mode)) {
    if (::mkdir(to.c_str(), 0755) != 0) return error_text("mkdir " + to);
  } else {
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return error_text("create " + to);
    ::close(fd);
  }
  if (::mount(from.c_str(), to.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) return error_text("bind " + to);
  return "";
}

// A /dev of the box's own: a tmpfs with the host's basic devices and
// pseudo-terminals bound in, free for the modem links and /dev/log.
std::string make_dev() {
  // The tmpfs will hide the old /dev, so that is first bound to a temporary directory, which
  // serves as the source of the device binds and is detached at the end.
  char host[] = "/tmp/box-hostdev-XXXXXX";
  if (::mkdtemp(host) == nullptr) return error_text("mkdtemp");
  if (::mount("/dev", host, nullptr, MS_BIND | MS_REC, nullptr) != 0) {
    ::rmdir(host);
    return error_text("bind /dev");
  }
  std::string err;
  if (::mount("box-dev", "/dev", "tmpfs", MS_NOSUID, "mode=0755") != 0) {
    err = error_text("tmpfs /dev");
  } else {
    // Nodes are bound rather than made, because mknod of a device is refused in a user namespace.
    for (const char* name : {"null", "zero", "full", "random", "urandom", "tty"}) {
      err = bind_device(host, name);
      if (!err.empty()) break;
    }
  }
  // Pseudo-terminals of the box's own (the simulated modems' ports).
  if (err.empty()) {
    // The instance numbers its terminals apart from the host's, and the ptmx link makes opens of
    // /dev/ptmx allocate from it.
    if (::mkdir("/dev/pts", 0755) != 0 ||
        ::mount("box-pts", "/dev/pts", "devpts", MS_NOSUID | MS_NOEXEC, "newinstance,ptmxmode=0666,mode=0620") != 0 ||
        ::symlink("pts/ptmx", "/dev/ptmx") != 0)
      err = error_text("devpts");
  }
  if (err.empty()) {
    ::mkdir("/dev/shm", 01777);
    ::mount("box-shm", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777");
    ::symlink("/proc/self/fd", "/dev/fd");
    ::symlink("/proc/self/fd/0", "/dev/stdin");
    ::symlink("/proc/self/fd/1", "/dev/stdout");
    ::symlink("/proc/self/fd/2", "/dev/stderr");
  }
  ::umount2(host, MNT_DETACH);
  ::rmdir(host);
  return err;
}

// /proc/sysvipc/shm lists the reader's own IPC namespace, so inside the box the host's segments
// are not in it.
void remove_shared_memory() {
  std::ifstream in("/proc/sysvipc/shm");
  std::string line;
  std::getline(in, line);  // column titles
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    long key = 0, id = -1;
    if (fields >> key >> id) ::shmctl(int(id), IPC_RMID, nullptr);
  }
}

}  // namespace

bool inside() {
  if (entered) return true;
  const char* env = std::getenv("APPLIANCE_BOX");
  return env != nullptr && std::strcmp(env, "1") == 0;
}

std::string enter(const Options& options) {
  if (inside()) return "";
  // Read before unshare: in a new user namespace the ids are unmapped until map_to_root has
  // written the maps.
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  int flags = CLONE_NEWNS | CLONE_NEWIPC;
  if (options.private_network) flags |= CLONE_NEWNET;
  // Real root needs no user namespace; other users, and a root whose first unshare is refused, try
  // again with one.
  bool ok = uid == 0 && ::unshare(flags) == 0;
  if (!ok) {
    if (::unshare(flags | CLONE_NEWUSER) != 0)
      return error_text("appliance box unavailable: cannot create namespaces (unshare)");
    if (std::string err = map_to_root(uid, gid); !err.empty()) return "appliance box unavailable: " + err;
  }
  // Without this, shared propagation could carry the mounts below back to the host.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return error_text("appliance box unavailable: private mounts");
  if (::mount("box-var", "/var", "tmpfs", MS_NOSUID, "mode=0755") != 0)
    return error_text("appliance box unavailable: tmpfs on /var");
  if (std::string err = make_dev(); !err.empty()) return "appliance box unavailable: " + err;
  if (options.private_network) {
    if (std::string err = bring_up_loopback(); !err.empty()) return "appliance box unavailable: " + err;
  }
  entered = true;
  ::setenv("APPLIANCE_BOX", "1", 1);
  return "";
}

std::string copy_tree(const std::string& src, const std::string& dst) {
  std::error_code ec;
  fs::copy(src, dst,
           fs::copy_options::recursive | fs::copy_options::copy_symlinks | fs::copy_options::overwrite_existing, ec);
  if (ec) return "copy " + src + " to " + dst + ": " + ec.message();
  return "";
}

std::string reset(const std::string& fixture_dir) {
  // The next step deletes what is in /var, which outside the box would be the host's.
  if (!inside()) return "not inside the appliance box";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/var", ec)) fs::remove_all(entry.path(), ec);
  if (ec) return "empty /var: " + ec.message();
  if (!fixture_dir.empty()) {
    if (std::string err = copy_tree(fixture_dir, "/var"); !err.empty()) return err;
  }
  for (const char* dir : {"/var/run", "/var/config", "/var/log"}) fs::create_directories(dir, ec);
  for (char c = 'a'; c <= 'h'; ++c) ::unlink((std::string("/dev/ttyMU1") + c).c_str());
  ::unlink("/dev/log");
  remove_shared_memory();
  return "";
}

}  // namespace box
