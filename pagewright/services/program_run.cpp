#include "program_run.h"

#include "common-corvane/fd/fd.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace pagewright {
namespace {

constexpr mode_t created_file_mode = 0666;
// The shell's search path when PATH is not set.
constexpr const char* default_search_path = "/bin:/usr/bin";

// The program the shell would run for name: name itself when it holds a
// '/', else the first executable file of that name in PATH's folders.
std::string program_path(const char* name) {
  const std::string_view word = name;
  if (word.find('/') != std::string_view::npos) return std::string(word);
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : default_search_path;
  for (;;) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    std::string candidate = folder.empty() ? std::string(".") : std::string(folder);
    candidate += '/';
    candidate += word;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return {};
    folders.remove_prefix(colon + 1);
  }
}

}  // namespace

int run_tool_to_file(std::span<const char* const> argv, const char* path) {
  if (argv.empty()) return -1;
  // The shell opens the file first: it exists even when the tool is missing.
  corvane::Fd out(::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, created_file_mode));
  if (!out.valid()) return -1;
  const std::string program = program_path(argv[0]);
  if (program.empty()) return tool_not_started;
  std::vector<char*> words;
  for (const char* word : argv) words.push_back(const_cast<char*>(word));
  words.push_back(nullptr);
  // vfork: the child only moves the file onto its standard output and
  // executes the tool, so nothing of the page is copied for it.
  const pid_t child = ::vfork();
  if (child == 0) {
    if (::dup2(out.get(), STDOUT_FILENO) < 0) ::_exit(tool_not_started);
    ::execve(program.c_str(), words.data(), environ);
    ::_exit(tool_not_started);
  }
  out.reset();
  if (child < 0) return tool_not_started;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace pagewright
