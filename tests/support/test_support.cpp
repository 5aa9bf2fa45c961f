// Test helpers: a small process runner over posix_spawn with poll, so large outputs never block,
// and memory streams for a RunState's input, output and messages.
#include "support/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Reads the flags first so that the others stay as they were.
void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

// One poll loop feeds stdin and drains both outputs together. Writing all the input first could
// deadlock, with the child stuck on a full output pipe and this side on a full input pipe.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& stdin_data) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return {};
  // Writing to a child that has closed its stdin then fails with EPIPE and does not kill the test
  // program. The setting holds for the whole process and stays on.
  signal(SIGPIPE, SIG_IGN);
  // posix_spawn rather than fork: under qemu-user a forked test program could hang before exec.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order added, so the copies onto 0, 1 and 2 must come before the closes
  // of the originals.
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  // A child that kept the write end of its own stdin pipe would never see the end of its input.
  for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
    posix_spawn_file_actions_addclose(&actions, fd);
  // The pointers borrow from program and arguments, which outlive the spawn; the list must end
  // with a null pointer.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  // After a failed start the code carries on: no child holds the pipes, so both outputs end at
  // once and the status becomes 127.
  if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // While this process held a write end of an output pipe, its reads would never report the end.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  set_nonblocking(in_pipe[1]);
  set_nonblocking(out_pipe[0]);
  set_nonblocking(err_pipe[0]);
  ProcessResult result;
  size_t fed = 0;
  int in_fd = in_pipe[1];
  // With nothing to send, closing at once gives the child its end of input.
  if (stdin_data.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  int out_fd = out_pipe[0], err_fd = err_pipe[0];
  char chunk[65536];
  // Ends when both outputs are closed, even if some input was not taken.
  while (out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      // Any event counts, since poll also reports hangups and errors that were not asked for; the
      // read or write then tells which it was.
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_fd) {
        ssize_t put = write(in_fd, stdin_data.data() + fed, stdin_data.size() - fed);
        if (put > 0) fed += static_cast<size_t>(put);
        // On a real error such as EPIPE the rest counts as fed, so the pipe is closed below.
        // EAGAIN leaves fed alone for the next round.
        if (put < 0 && errno != EAGAIN) fed = stdin_data.size();
        if (fed == stdin_data.size()) {
          close(in_fd);
          in_fd = -1;
        }
      } else {
        // A reference, so that setting fd to -1 below takes the right stream out of the loop.
        int& fd = fds[i].fd == out_fd ? out_fd : err_fd;
        std::string& sink = fds[i].fd == out_fd ? result.out : result.err;
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got > 0) {
          sink.append(chunk, static_cast<size_t>(got));
        } else if (got == 0 || errno != EAGAIN) {
          close(fd);
          fd = -1;
        }
      }
    }
  }
  // Must come before waitpid: a child that closed its outputs may still be reading, and would wait
  // for input while this side waits for it.
  if (in_fd >= 0) close(in_fd);
  int wait_status = 127 << 8;  // as a shell reports a program it could not start
  if (pid > 0) waitpid(pid, &wait_status, 0);
  // The preset 127 << 8 decodes to exit status 127; a child killed by signal 9 gives 137.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  return result;
}

namespace {

// A variable set to an empty string counts as given, so an empty VERBIT_TEST_RUNNER turns the
// configured runner off.
const char* from_environment(const char* name, const char* otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : otherwise;
}

}  // namespace

const char* verbit_test_binary() { return from_environment("VERBIT_TEST_BINARY", VERBIT_BUILT_BINARY); }

const char* verbit_test_runner() { return from_environment("VERBIT_TEST_RUNNER", VERBIT_BUILT_RUNNER); }

const char* verbit_test_invoked_name() {
  // With another binary named, the built-in name no longer fits, so that binary's path is the
  // fallback.
  if (std::getenv("VERBIT_TEST_BINARY") != nullptr) return from_environment("VERBIT_TEST_INVOKED_NAME", verbit_test_binary());
  return from_environment("VERBIT_TEST_INVOKED_NAME", VERBIT_BUILT_INVOKED_NAME);
}

int test_rounds(int all) {
  const char* given = std::getenv("VERBIT_TEST_ROUNDS");
  int rounds = given != nullptr ? std::atoi(given) : all;
  // For all = 100: unset gives 100, "5" gives 5, "500" gives 100, and "0" or a word, which atoi
  // reads as 0, gives 1.
  return rounds < 1 ? 1 : rounds < all ? rounds : all;
}

std::vector<std::string> verbit_runner() {
  std::vector<std::string> words;
  // A wrapper command (a memory checker) may run every verbit the tests start, in front of the
  // emulator a cross build names.
  const char* wrapper = std::getenv("VERBIT_TEST_WRAPPER");
  std::istringstream checker(wrapper != nullptr ? wrapper : "");
  for (std::string word; checker >> word;) words.push_back(word);
  // Split at white space with no quoting, so a path with a space in it would become two words.
  std::istringstream runner(VERBIT_RUNNER);
  for (std::string word; runner >> word;) words.push_back(word);
  return words;
}

std::vector<std::string> verbit_fixed_arguments() {
  if (std::string(VERBIT_RUNNER).find("qemu-i386") != std::string::npos) return {"--threads=1"};
  return {};
}

ProcessResult run_verbit(const std::vector<std::string>& given, const std::string& stdin_data) {
  std::vector<std::string> arguments = verbit_fixed_arguments();
  arguments.insert(arguments.end(), given.begin(), given.end());
  std::vector<std::string> runner = verbit_runner();
  if (runner.empty()) return run_process(VERBIT_BINARY, arguments, stdin_data);
  // The runner's first word becomes the program: runner {a, b} runs a with b, the binary, then the
  // arguments.
  std::vector<std::string> rest(runner.begin() + 1, runner.end());
  rest.push_back(VERBIT_BINARY);
  rest.insert(rest.end(), arguments.begin(), arguments.end());
  return run_process(runner.front(), rest, stdin_data);
}

ProcessResult run_shell(const std::string& command, const std::string& stdin_data) {
  return run_process("/bin/sh", {"-c", command}, stdin_data);
}

std::string make_temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "verbit-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs a mutable string. A failure gives an
  // empty string.
  char* made = mkdtemp(pattern.data());
  return made ? std::string(made) : std::string();
}

void remove_tree(const std::string& path) {
  std::error_code ignored;
  // With an error code remove_all reports failures there and not by throwing, so clean-up does not
  // fail a test.
  std::filesystem::remove_all(path, ignored);
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

bool file_exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::string random_bytes(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  // The 1 added gives seed 0 a nonzero start; from zero the shifts and xors would yield only
  // zeros.
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (char& b : bytes) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    b = static_cast<char>(x >> 24);
  }
  return bytes;
}

namespace {

void keep_message(void* context, const char* text) { static_cast<CapturedState*>(context)->printed += text; }

int keep_output(void* context, const char* bytes, size_t size) {
  static_cast<CapturedOutput*>(context)->bytes.append(bytes, size);
  return 0;
}

}  // namespace

// The state keeps pointers into this object, so it must stay where it was built.
CapturedState::CapturedState() {
  state.dictionary = &dictionary;
  state.message = keep_message;
  state.message_context = this;
}

std::string CapturedState::messages() { return printed; }

void set_input_text(RunState& state, const std::string& bytes) {
  read_from_file(state.input, memory_file(bytes));
  state.input.name = "cover.txt";
}

// The run's output points at this object, which must therefore outlive all writing through state.
CapturedOutput::CapturedOutput(RunState& state) {
  state.output.sink = keep_output;
  state.output.sink_context = this;
  state.output.name = "out.bin";
}

std::string CapturedOutput::text(RunState& state) {
  // Bytes still in the run's output block reach the string only by this flush.
  flush_output(state.output);
  return bytes;
}

FILE* memory_file(const std::string& bytes) {
  // fmemopen cannot open an empty buffer for reading on every libc; a temporary file always works.
  FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  // Back to the start, so the reader gets the first byte; C also requires this step between
  // writing and reading a stream.
  std::rewind(file);
  return file;
}

std::string lines_of(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += w + "\n";
  return text;
}
