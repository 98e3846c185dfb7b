/*
 * Prepares the files and shared memory a modem daemon expects at start-up, and builds the job
 * files and datagrams that give it work. setup_appliance() derives the modem count from the model
 * and sizes the pid file and the status segment by it. Segments go through one pair of helpers,
 * one that replaces a segment and one that copies its bytes out. The job functions build on each
 * other: header, number record, then a whole file in memory or a large one written in chunks.
 */
#include "appliance_setup.h"

#include "bench/common/byte_order.h"
#include "bench_paths.h"
#include "common-corvane/fd/fd.h"
#include "common-corvane/parsing/appliance_paths.h"
#include "common-corvane/parsing/parsing.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace bench {
namespace {

std::string failed(const std::string& what) { return what + ": " + std::strerror(errno); }

using corvane::Fd;

// Integers of the appliance's files in the byte order of the programs
// under test.
void put_u32(std::string& out, std::uint32_t v) { out += bench::int_bytes(v); }

// Creates segment key with size bytes (removing one that is there first)
// and fills it with fill.
std::string create_segment(int key, std::size_t size, std::string_view fill) {
  // The old segment has to go first, because IPC_EXCL makes shmget fail on a key in use. Processes
  // attached to the old one keep that memory and do not see the new segment.
  if (std::string err = remove_segment(key); !err.empty()) return err;
  const int id = ::shmget(key_t(key), size, IPC_CREAT | IPC_EXCL | 0666);
  if (id < 0) return failed("shmget " + std::to_string(key));
  void* p = ::shmat(id, nullptr, 0);
  if (p == reinterpret_cast<void*>(-1)) return failed("shmat " + std::to_string(key));
  // Bytes beyond fill stay zero: the 5-byte hint segment gets a 4-byte integer and one zero byte.
  std::memset(p, 0, size);
  std::memcpy(p, fill.data(), std::min(size, fill.size()));
  ::shmdt(p);
  return "";
}

// Returns a copy of the bytes at this moment. Size 0 in shmget finds an existing segment whatever
// its size, and IPC_STAT then supplies the length.
std::optional<std::string> read_segment(int key) {
  const int id = ::shmget(key_t(key), 0, 0);
  if (id < 0) return std::nullopt;
  shmid_ds ds{};
  if (::shmctl(id, IPC_STAT, &ds) != 0) return std::nullopt;
  void* p = ::shmat(id, nullptr, SHM_RDONLY);
  if (p == reinterpret_cast<void*>(-1)) return std::nullopt;
  std::string bytes(static_cast<const char*>(p), ds.shm_segsz);
  ::shmdt(p);
  return bytes;
}

}  // namespace

int modem_count_of(std::string_view model) {
  const std::string m(model);
  return corvane::modem_count_of_model(m.c_str());
}

// Rounds up to the next model: 3 modems give the four-modem model, and 5 or more the eight-modem
// one.
std::string model_for(int modems) {
  if (modems <= 1) return corvane::model_default;
  if (modems <= 4) return std::string(corvane::model_four_modems);
  return std::string(corvane::model_eight_modems);
}

// A key without a segment counts as success, so callers need not check first. IPC_RMID frees the
// key at once, but the memory lives until the last process detaches.
std::string remove_segment(int key) {
  const int id = ::shmget(key_t(key), 0, 0);
  if (id < 0) return "";
  if (::shmctl(id, IPC_RMID, nullptr) != 0) return failed("remove segment " + std::to_string(key));
  return "";
}

// The fill is the character '0', not a zero byte.
std::string create_status_segment(std::size_t size) {
  return create_segment(status_segment_key, size, std::string(size, '0'));
}

std::optional<std::string> read_status_segment() { return read_segment(status_segment_key); }

std::string create_hint_segment(int value) {
  std::string fill;
  put_u32(fill, std::uint32_t(value));
  return create_segment(hint_segment_key, hint_segment_size, fill);
}

// Changes the segment in place, so processes already attached see the new value;
// create_hint_segment() would leave them on the old memory.
std::string write_encoding_hint(int value) {
  const int id = ::shmget(hint_segment_key, 0, 0);
  if (id < 0) return failed("segment 9");
  void* p = ::shmat(id, nullptr, 0);
  if (p == reinterpret_cast<void*>(-1)) return failed("shmat 9");
  bench::put_int(p, std::int32_t(value));
  ::shmdt(p);
  return "";
}

// A stored -1 comes back as the value -1; nullopt means the segment is unreadable or shorter than
// four bytes.
std::optional<int> read_encoding_hint() {
  const auto bytes = read_segment(hint_segment_key);
  if (!bytes || bytes->size() < sizeof(std::int32_t)) return std::nullopt;
  return bench::int_at<std::int32_t>(*bytes);
}

std::string create_pid_file(int modems) {
  return write_file_atomically(pid_file, std::string(pid_record_size * std::size_t(modems), '\0'));
}

// Bytes 0 to 15 hold the device, 16 and 17 the pid, 18 and 19 the tail. An input of 45 bytes gives
// two records and leaves 5 bytes unread.
std::vector<PidRecordFields> parse_pid_records(std::string_view bytes) {
  std::vector<PidRecordFields> out;
  for (; bytes.size() >= pid_record_size; bytes.remove_prefix(pid_record_size)) {
    PidRecordFields r;
    r.raw.assign(bytes.substr(0, pid_record_size));
    const std::string_view device = bytes.substr(0, pid_record_device_size);
    // Without a NUL, find gives npos and all 16 bytes become the device.
    r.device.assign(device.substr(0, device.find('\0')));
    r.pid = bench::int_at<std::uint16_t>(bytes, pid_record_device_size);
    r.tail_zero = bytes[18] == '\0' && bytes[19] == '\0';
    out.push_back(std::move(r));
  }
  return out;
}

std::string write_config_file(const std::string& name, std::string_view content) {
  ::mkdir(config_dir, 0755);
  return write_file_atomically(std::string(config_dir) + "/" + name, content);
}

std::string setup_appliance(const SetupOptions& o) {
  ::mkdir(run_dir, 0755);
  ::mkdir(config_dir, 0755);
  ::mkdir(bench_dir, 0755);
  // The count comes from the options, so the sizes below follow o.model even when no model file is
  // written. The first failure ends the set-up and leaves the earlier pieces in place.
  const int modems = modem_count_of(o.model);
  if (o.model_file) {
    if (std::string err = write_file_atomically(model_file, o.model + "\n"); !err.empty()) return err;
  }
  if (o.pid_file) {
    if (std::string err = create_pid_file(modems); !err.empty()) return err;
  }
  if (o.status_segment) {
    if (std::string err = create_status_segment(std::size_t(modems)); !err.empty()) return err;
  }
  if (o.hint_segment) {
    if (std::string err = create_hint_segment(o.encoding_hint); !err.empty()) return err;
  }
  if (o.fifo) {
    struct stat st {};
    // Whatever already stands at this path is kept, unlike the other pieces, which are replaced.
    if (::lstat(ld_fifo, &st) != 0 && ::mkfifo(ld_fifo, 0666) != 0) return failed("mkfifo");
  }
  return "";
}

// A declared_length that differs from the text's size gives a deliberately inconsistent header, as
// the text is still appended whole. Text "Hello" without one gives length 5 and 12 + 5 = 17 bytes.
std::string job_file_header(int encoding, std::string_view text, std::optional<std::uint32_t> declared_length) {
  std::string out;
  put_u32(out, 0);
  put_u32(out, std::uint32_t(encoding));
  put_u32(out, declared_length.value_or(std::uint32_t(text.size())));
  out.append(text);
  return out;
}

// A number of 50 characters or more fills the record and leaves no NUL at its end.
std::string job_number_record(std::string_view number) {
  std::string r(number.substr(0, job_number_record_size));
  r.resize(job_number_record_size, '\0');
  return r;
}

// Two numbers after the text "Hello" make 17 + 2 * 50 = 117 bytes.
std::string job_file_bytes(int encoding, std::string_view text, const std::vector<std::string>& numbers,
                           std::optional<std::uint32_t> declared_length) {
  std::string out = job_file_header(encoding, text, declared_length);
  for (const auto& n : numbers) out += job_number_record(n);
  return out;
}

// The numbers are not padded, so they can grow in length: prefix "555", first 9 and count 2 give
// 5559 and 55510. The job is built under a temporary name and renamed, so a reader of path does
// not meet a half-written file.
std::string write_numbered_job(const std::string& path, int encoding, std::string_view text, std::string_view prefix,
                               std::uint64_t first, std::size_t count) {
  const std::string tmp = path + ".bench-tmp";
  {
    Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0) return failed("create " + tmp);
    std::string chunk = job_file_header(encoding, text);
    for (std::size_t i = 0; i < count; ++i) {
      chunk += job_number_record(std::string(prefix) + std::to_string(first + i));
      // After the first flush a chunk holds 1311 records, 65550 bytes, the first multiple of 50 to
      // reach 65536.
      if (chunk.size() >= std::size_t{64} * 1024) {
        if (!write_all(fd.get(), chunk)) return failed("write " + tmp);
        chunk.clear();
      }
    }
    // Writes the remainder, which for a count of 0 is the header and text alone.
    if (!write_all(fd.get(), chunk)) return failed("write " + tmp);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) return failed("rename " + tmp);
  return "";
}

int command_port(int index) {
  if (index < 0 || index > 7) return -1;
  return index == 7 ? command_port_last : command_port_base + index;
}

// The text goes last and unescaped, so a separator inside it stays as it is.
std::string direct_message(std::uint32_t job_id, std::string_view number, int encoding, std::string_view text,
                           std::optional<std::uint32_t> declared_length) {
  std::string d = "message ";
  d += std::to_string(job_id);
  d += corvane::field_separator;
  d.append(number);
  d += corvane::field_separator;
  d += std::to_string(encoding);
  d += corvane::field_separator;
  d += std::to_string(declared_length.value_or(std::uint32_t(text.size())));
  d += corvane::field_separator;
  d.append(text);
  return d;
}

// Success means that the kernel took the datagram. UDP does not tell this unconnected socket
// whether a daemon was listening.
std::string send_command(int index, std::string_view datagram) {
  const int port = command_port(index);
  if (port < 0) return "no command port for index " + std::to_string(index);
  Fd s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (s.get() < 0) return failed("socket");
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(std::uint16_t(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const ssize_t n =
      ::sendto(s.get(), datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  if (n != ssize_t(datagram.size())) return failed("send to port " + std::to_string(port));
  return "";
}

// Index 0 has no number in its identity, and indices out of range get the same name.
std::string identity_of(int index) {
  if (index <= 0 || index > 7) return "modem";
  return "mdmrelay" + std::to_string(index) + "-modem";
}

std::string device_of(int index) {
  if (index < 0 || index > 7) return "";
  return std::string(corvane::modem_devices[std::size_t(index)]);
}

}  // namespace bench
