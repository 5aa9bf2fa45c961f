// Named outputs in folders other users share: what another user can see of a run, plant for it or
// point it at, and what is left when the run is stopped. Rows that need a second user run verbit as
// nobody (setpriv, as root); rows that watch the new file being made use fanotify (root).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "e2e/e2e_helpers.h"

extern char** environ;

namespace {

using e2e::Scratch;

const std::string kWords = VERBIT_SOURCE_DIR "/data/words";
const std::string kNote = "Meet me at the old oak at noon.\n";
const std::string kOld = "what out held before\n";
constexpr const char* kNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

bool runs_as_root() { return geteuid() == 0; }

// Every name in the folder and what it holds ("-> target" for a link), as root sees it.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  // Links are read, never followed: root may not follow some of them.
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator entry(dir, error), end; !error && entry != end;
       entry.increment(error)) {
    std::string name = entry->path().string().substr(dir.size() + 1);
    std::filesystem::file_type type = std::filesystem::symlink_status(entry->path(), error).type();
    if (type == std::filesystem::file_type::symlink) {
      files[name] = "-> " + std::filesystem::read_symlink(entry->path(), error).string();
    } else if (type == std::filesystem::file_type::regular) {
      files[name] = read_file(entry->path().string());
    } else {
      files[name] = "(not a file)";
    }
  }
  EXPECT_FALSE(error) << error.message();
  return files;
}

std::string listing(const std::map<std::string, std::string>& files) {
  std::string text;
  for (const auto& [name, bytes] : files) text += name + ": " + std::to_string(bytes.size()) + " bytes\n";
  return text;
}

std::string in_folder(const Scratch& scratch, const std::string& command) {
  std::string text = command;
  for (size_t at; (at = text.find("{verbit}")) != std::string::npos;) text.replace(at, 8, e2e::verbit_command());
  for (size_t at; (at = text.find("{nobody}")) != std::string::npos;) text.replace(at, 8, kNobody);
  return "cd " + e2e::quoted(scratch.dir()) + " && " + text;
}

// A folder anyone may write, with a note, its cover text (root's, 0644) and an old output.
void lay_out(const Scratch& scratch) {
  scratch.write("note.txt", kNote);
  ProcessResult made = e2e::run_verbit_in(scratch.dir(), {"-E", "-F", kWords, "note.txt", "note.cover"});
  ASSERT_EQ(made.status, 0) << made.err;
  scratch.write("damaged.cover", e2e::replace_word(scratch.read("note.cover"), 12, "zz9zz"));
  scratch.write("out", kOld);
  ASSERT_EQ(run_shell("chmod 0777 " + e2e::quoted(scratch.dir())).status, 0);
}

struct UserRow {
  const char* name;
  std::string setup;    // run as root in the folder
  std::string command;  // run in the folder; {nobody} drops root's privileges
  int status;
  std::string message;  // standard error exactly
  std::map<std::string, std::string> changed = {};  // names whose contents change
};

void PrintTo(const UserRow& row, std::ostream* os) { *os << row.name; }

class AnotherUserRow : public ::testing::TestWithParam<UserRow> {};

TEST_P(AnotherUserRow, LeavesEveryFileAsItShould) {
  if (!runs_as_root()) {
    GTEST_SKIP() << "runs verbit as a second user with setpriv, which needs root";
  }
  const UserRow& row = GetParam();
  Scratch scratch;
  lay_out(scratch);
  if (!row.setup.empty()) {
    ASSERT_EQ(run_shell(in_folder(scratch, row.setup)).status, 0) << row.setup;
  }
  std::map<std::string, std::string> expected = snapshot(scratch.dir());
  for (const auto& [name, bytes] : row.changed) expected[name] = bytes;
  ProcessResult result = run_shell(in_folder(scratch, row.command));
  EXPECT_EQ(result.status, row.status);
  EXPECT_EQ(result.err, row.message);
  std::map<std::string, std::string> after = snapshot(scratch.dir());
  EXPECT_TRUE(after == expected) << "expected:\n" << listing(expected) << "after:\n" << listing(after);
}

const std::string kDisaster = "Disaster!!  Word \"zz9zz\" not found in dictionary.\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, AnotherUserRow,
    ::testing::Values(
        // What > refuses is refused, and nothing is written.
        UserRow{"ReadOnlyTarget", "chown 65534 out && chmod 0444 out", "{nobody} {verbit} -D note.cover out", 2,
                "Cannot open output file out: Permission denied\n"},
        UserRow{"TargetInAFolderNobodyMayEnter", "mkdir -m 0700 locked && cp out locked/out",
                "{nobody} {verbit} -D note.cover locked/out", 2,
                "Cannot open output file locked/out: Permission denied\n"},
        // A folder that takes no new file: the run fails before anything is written, whether the
        // text would have decoded or not, and the writable file in it keeps what it held.
        UserRow{"FolderRefusesNewFiles", "mkdir -m 0755 shut && cp out shut/out && chmod 0666 shut/out",
                "{nobody} {verbit} -D note.cover shut/out", 2, "Cannot open output file shut/out: Permission denied\n"},
        UserRow{"FolderRefusesNewFilesFailedRun", "mkdir -m 0755 shut && cp out shut/out && chmod 0666 shut/out",
                "{nobody} {verbit} -D damaged.cover shut/out", 2,
                "Cannot open output file shut/out: Permission denied\n"},
        UserRow{"FolderRefusesANewOutput", "mkdir -m 0755 shut", "{nobody} {verbit} -D note.cover shut/new", 2,
                "Cannot open output file shut/new: Permission denied\n"},
        // What another user may write is replaced whole, or left as it was.
        UserRow{"WritableTarget", "chmod 0666 out", "{nobody} {verbit} -D note.cover out", 0, "", {{"out", kNote}}},
        UserRow{"WritableTargetFailedRun", "chmod 0666 out", "{nobody} {verbit} -D damaged.cover out", 2, kDisaster},
        UserRow{"NewOutput", "", "{nobody} {verbit} -D note.cover new", 0, "", {{"new", kNote}}},
        // In a sticky folder another user's file cannot be renamed over: refused before the work.
        UserRow{"AnotherUsersFileInAStickyFolder", "chmod 1777 . && chmod 0666 out",
                "{nobody} {verbit} -D note.cover out", 2, "Cannot open output file out: Operation not permitted\n"}),
    [](const ::testing::TestParamInfo<UserRow>& info) { return std::string(info.param.name); });

// The kernel's rule on links in sticky folders that anyone may write: root does not follow a link
// another user planted there. Redirecting with > gets "Permission denied", and so does verbit,
// instead of replacing the file the link leads to.
class ProtectedSymlinks : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!runs_as_root()) GTEST_SKIP() << "plants a link as a second user, which needs root";
    std::ifstream setting(kSetting);
    std::getline(setting, before_);
    if (before_ != "1" && !set_to("1")) GTEST_SKIP() << "needs fs.protected_symlinks=1 (sysctl fs.protected_symlinks=1)";
  }
  void TearDown() override {
    // The machine's setting is put back as it was.
    if (before_ == "0") set_to("0");
  }
  static bool set_to(const char* value) {
    std::ofstream setting(kSetting);
    setting << value << "\n";
    setting.close();
    return !setting.fail();
  }
  static constexpr const char* kSetting = "/proc/sys/fs/protected_symlinks";
  std::string before_;
};

TEST_F(ProtectedSymlinks, AreNotFollowedWhereTheKernelRefuses) {
  Scratch scratch;
  lay_out(scratch);
  // The folder is root's, sticky and open to all, as /tmp is.
  ASSERT_EQ(run_shell(in_folder(scratch, "echo secret > secret && chmod 0600 secret && mkdir -m 1777 shared && "
                                         "{nobody} ln -s ../secret shared/planted && {nobody} ln -s ../made shared/dangling && "
                                         "ln -s ../secret shared/own"))
                .status,
            0);
  ProcessResult redirect = run_shell(in_folder(scratch, "echo x > shared/planted"));
  ASSERT_NE(redirect.status, 0) << "the shell followed the planted link: fs.protected_symlinks is not in force";
  std::map<std::string, std::string> before = snapshot(scratch.dir());
  struct Attempt {
    std::string command, message;
  };
  for (const Attempt& attempt : std::vector<Attempt>{
           {"{verbit} -D note.cover shared/planted", "Cannot open output file shared/planted: Permission denied\n"},
           {"{verbit} -W shared/planted", "Cannot open output dictionary file shared/planted: Permission denied\n"},
           {"{verbit} -D note.cover shared/dangling", "Cannot open output file shared/dangling: Permission denied\n"}}) {
    ProcessResult result = run_shell(in_folder(scratch, attempt.command));
    EXPECT_EQ(result.status, 2) << attempt.command;
    EXPECT_EQ(result.err, attempt.message);
    EXPECT_TRUE(snapshot(scratch.dir()) == before) << listing(snapshot(scratch.dir()));
  }
  // root's own link there is followed: the link stays, the file it leads to is replaced.
  ProcessResult own = run_shell(in_folder(scratch, "{verbit} -D note.cover shared/own"));
  EXPECT_EQ(own.status, 0) << own.err;
  EXPECT_EQ(scratch.read("secret"), kNote);
  EXPECT_TRUE(std::filesystem::is_symlink(scratch.path("shared/own")));
}

// Answers every open in a folder while a run goes on, and notes the mode, owner and group each new
// file of verbit's had at the moment it was made, before verbit could change them.
class OpenWatch {
 public:
  // on_open, if given, runs for every file another process opens there, before the open goes on.
  explicit OpenWatch(const std::string& dir, std::function<void(const std::string&)> on_open = {})
      : on_open_(std::move(on_open)) {
    fan_ = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_LARGEFILE);
    if (fan_ >= 0 && fanotify_mark(fan_, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD, dir.c_str()) != 0) {
      close(fan_);
      fan_ = -1;
    }
    if (fan_ >= 0) thread_ = std::thread([this] { answer(); });
  }
  ~OpenWatch() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fan_ >= 0) close(fan_);
  }
  bool watching() const { return fan_ >= 0; }
  std::vector<struct stat> made() {
    std::lock_guard<std::mutex> lock(mutex_);
    return made_;
  }

 private:
  void answer() {
    alignas(fanotify_event_metadata) char buffer[4096];
    while (!stop_) {
      pollfd ready = {fan_, POLLIN, 0};
      if (poll(&ready, 1, 20) <= 0) continue;
      ssize_t got = read(fan_, buffer, sizeof buffer);
      auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
      for (; got > 0 && FAN_EVENT_OK(event, got); event = FAN_EVENT_NEXT(event, got)) {
        if (event->fd < 0) continue;
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", event->fd);
        std::error_code ignored;
        std::string name = std::filesystem::read_symlink(link, ignored).filename().string();
        if (on_open_ && event->pid != getpid()) on_open_(name);
        struct stat info;
        if (name.rfind(".verbit-", 0) == 0 && fstat(event->fd, &info) == 0) {
          std::lock_guard<std::mutex> lock(mutex_);
          made_.push_back(info);
        }
        fanotify_response response = {event->fd, FAN_ALLOW};
        ssize_t written = write(fan_, &response, sizeof response);
        (void)written;
        close(event->fd);
      }
    }
  }

  std::function<void(const std::string&)> on_open_;
  int fan_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<struct stat> made_;
};

// Whoever opens the new file at once, before its permissions are set, keeps it open and reads the
// whole text: it must be made so that only its owner can open it.
TEST(NewFileBeside, CanBeOpenedByNoOtherUserWhenItIsMade) {
  if (!runs_as_root()) GTEST_SKIP() << "watches opens with fanotify, which needs root";
  Scratch scratch;
  lay_out(scratch);
  ASSERT_EQ(run_shell(in_folder(scratch, "chmod 0600 out")).status, 0);
  OpenWatch watch(scratch.dir());
  if (!watch.watching()) GTEST_SKIP() << "fanotify permission events are not available here";
  ProcessResult result = run_shell(in_folder(scratch, "umask 022 && {verbit} -D note.cover out"));
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<struct stat> made = watch.made();
  ASSERT_FALSE(made.empty()) << "no new file was seen being made";
  for (const struct stat& info : made) {
    EXPECT_EQ(info.st_mode & 077, 0u) << "made with mode " << std::oct << (info.st_mode & 07777);
    EXPECT_EQ(info.st_uid, 0u);
  }
  EXPECT_EQ(scratch.read("out"), kNote);
  struct stat final_info;
  ASSERT_EQ(stat(scratch.path("out").c_str(), &final_info), 0);
  EXPECT_EQ(final_info.st_mode & 07777, 0600u);
}

// A link changed between verbit's opening it and its making the new file (a race another user
// who owns the link can run) must not make verbit replace the file the link leads to now: the
// file the kernel let it open is written, in place.
TEST(SymbolicLink, ChangedWhileOpenedIsNotFollowedToItsNewTarget) {
  if (!runs_as_root()) GTEST_SKIP() << "holds verbit's open with fanotify, which needs root";
  Scratch scratch;
  lay_out(scratch);
  ASSERT_EQ(run_shell(in_folder(scratch, "mkdir a b && echo target > a/target && echo victim > b/victim && "
                                         "ln -s a/target link && ln -s b/victim swapped")).status,
            0);
  std::string link = scratch.path("link");
  std::string swapped = scratch.path("swapped");
  std::atomic<bool> swapped_once{false};
  OpenWatch watch(scratch.path("a"), [&](const std::string& name) {
    if (name == "target" && !swapped_once.exchange(true)) std::rename(swapped.c_str(), link.c_str());
  });
  if (!watch.watching()) GTEST_SKIP() << "fanotify permission events are not available here";
  ProcessResult result = run_shell(in_folder(scratch, "{verbit} -D note.cover link"));
  EXPECT_EQ(result.status, 0) << result.err;
  ASSERT_TRUE(swapped_once) << "verbit never opened the link's target";
  EXPECT_EQ(scratch.read("b/victim"), "victim\n");
  EXPECT_EQ(scratch.read("a/target"), kNote);
  EXPECT_EQ(std::filesystem::read_symlink(link).string(), "b/victim");
}

// An ACL as the kernel stores it: the owner, one named user, the group, the mask and others.
std::string access_list(unsigned user_bits, unsigned named_user, unsigned group_bits, unsigned other_bits) {
  std::string bytes;
  auto put = [&bytes](uint32_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(2, 4);  // version
  auto entry = [&put](unsigned tag, unsigned permissions, uint32_t id) {
    put(tag, 2);
    put(permissions, 2);
    put(id, 4);
  };
  entry(0x01, user_bits, 0xFFFFFFFF);
  entry(0x02, 6, named_user);
  entry(0x04, group_bits, 0xFFFFFFFF);
  entry(0x10, group_bits | 6, 0xFFFFFFFF);
  entry(0x20, other_bits, 0xFFFFFFFF);
  return bytes;
}

std::string attribute_of(const std::string& path, const char* name) {
  char value[512];
  ssize_t length = getxattr(path.c_str(), name, value, sizeof value);
  return length < 0 ? "(none)" : std::string(value, static_cast<size_t>(length));
}

// A user who may write another's file, through a group they belong to, replaces it with the group,
// the permissions, the ACL and the extended attributes it had; only the owner becomes theirs.
TEST(Replacement, KeepsTheGroupPermissionsAclAndAttributes) {
  if (!runs_as_root()) GTEST_SKIP() << "runs verbit as a second user with setpriv, which needs root";
  Scratch scratch;
  lay_out(scratch);
  std::string out = scratch.path("out");
  ASSERT_EQ(run_shell("chown 0:100 " + e2e::quoted(out) + " && chmod 0664 " + e2e::quoted(out)).status, 0);
  std::string acl = access_list(6, 4242, 6, 4);
  if (setxattr(out.c_str(), "user.origin", "kept", 4, 0) != 0 ||
      setxattr(out.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "the folder's file system keeps no extended attributes or ACLs: " << std::strerror(errno);
  std::string stored_acl = attribute_of(out, "system.posix_acl_access");
  ProcessResult result = run_shell(
      in_folder(scratch, "setpriv --reuid=65534 --regid=65534 --groups=100 {verbit} -D note.cover out"));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(scratch.read("out"), kNote);
  struct stat info;
  ASSERT_EQ(stat(out.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 100u);
  EXPECT_EQ(info.st_mode & 07777, 0664u);
  EXPECT_EQ(attribute_of(out, "user.origin"), "kept");
  EXPECT_TRUE(attribute_of(out, "system.posix_acl_access") == stored_acl);
}

// A group the user is not in cannot be kept: its permissions are not handed to the user's own group.
TEST(Replacement, GivesALostGroupNoPermissions) {
  if (!runs_as_root()) GTEST_SKIP() << "runs verbit as a second user with setpriv, which needs root";
  Scratch scratch;
  lay_out(scratch);
  ASSERT_EQ(run_shell(in_folder(scratch, "chown 0:100 out && chmod 0646 out && "
                                         "{nobody} {verbit} -D note.cover out")).status, 0);
  struct stat info;
  ASSERT_EQ(stat(scratch.path("out").c_str(), &info), 0);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0606u);
  EXPECT_EQ(scratch.read("out"), kNote);
}

// A crash just after the rename must not leave an empty file under the name: the text reaches the
// disk before the new file takes the name, as the order of the system calls shows.
TEST(NewFileBeside, IsSyncedBeforeItTakesTheName) {
  if (!verbit_runner().empty() || run_shell("command -v strace").status != 0) {
    GTEST_SKIP() << "needs strace (Debian package strace) and verbit started directly";
  }
  Scratch scratch;
  scratch.write("note.txt", kNote);
  scratch.write("out", kOld);
  ProcessResult traced = run_shell(in_folder(
      scratch, "strace -o ../calls-" + std::to_string(getpid()) +
                   " -e trace=openat,fsync,fdatasync,rename,renameat,renameat2 {verbit} -E note.txt out"));
  std::string log = scratch.dir() + "/../calls-" + std::to_string(getpid());
  std::string calls = read_file(log);
  std::filesystem::remove(log);
  if (traced.status != 0 && traced.err.find("ptrace") != std::string::npos) {
    GTEST_SKIP() << "strace may not trace here: " << traced.err;
  }
  ASSERT_EQ(traced.status, 0) << traced.err;
  // openat(4, ".verbit-....tmp", O_WRONLY|O_CREAT|O_EXCL..., 0600) = 6, then fsync(6) = 0, then the rename.
  size_t made = calls.find("\".verbit-");
  ASSERT_NE(made, std::string::npos) << calls;
  size_t result = calls.find(" = ", made);
  std::string descriptor = calls.substr(result + 3, calls.find('\n', result) - result - 3);
  size_t synced = calls.find("fsync(" + descriptor + ")", result);
  size_t renamed = calls.find("rename", result);
  EXPECT_NE(synced, std::string::npos) << calls;
  EXPECT_NE(renamed, std::string::npos) << calls;
  EXPECT_LT(synced, renamed) << calls;
  EXPECT_EQ(scratch.read("out").empty(), false);
}

// verbit started directly, with every signal as the default leaves it, encoding from a FIFO the
// test writes: the run waits for its input with the new file made.
struct WaitingRun {
  pid_t pid = -1;
  int writer = -1;
};

WaitingRun start_waiting_run(const Scratch& scratch, bool hang_up_ignored = false,
                             const std::vector<std::string>& options = {"-E"}) {
  WaitingRun run;
  std::string fifo = scratch.path("in");
  if (mkfifo(fifo.c_str(), 0600) != 0) return run;
  std::vector<std::string> words = verbit_runner();
  words.push_back(VERBIT_BINARY);
  words.insert(words.end(), options.begin(), options.end());
  for (const std::string& word : std::vector<std::string>{fifo, scratch.path("out")}) words.push_back(word);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  // An ignored signal stays ignored in the program started, as nohup leaves SIGHUP.
  struct sigaction ignore = {}, before = {};
  ignore.sa_handler = SIG_IGN;
  if (hang_up_ignored) {
    sigdelset(&all, SIGHUP);
    sigaction(SIGHUP, &ignore, &before);
  }
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  if (posix_spawn(&run.pid, argv[0], nullptr, &attributes, argv.data(), environ) != 0) run.pid = -1;
  if (hang_up_ignored) sigaction(SIGHUP, &before, nullptr);
  posix_spawnattr_destroy(&attributes);
  return run;
}

std::vector<std::string> new_files(const Scratch& scratch) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.dir())) {
    std::string name = entry.path().filename().string();
    if (name.rfind(".verbit-", 0) == 0) names.push_back(name);
  }
  return names;
}

bool wait_for_new_file(const Scratch& scratch) {
  for (int tries = 0; tries < 2000; ++tries) {
    if (!new_files(scratch).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

int wait_for(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// Ctrl-C, a hang-up, a termination or a broken pipe in the middle of a run: the new file goes, the
// old output stays, and the run ends by the signal (status 128 + signal, as the shell shows it).
TEST(SignalledRun, RemovesTheNewFileAndEndsByTheSignal) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    SCOPED_TRACE(strsignal(signal_number));
    Scratch scratch;
    scratch.write("out", kOld);
    WaitingRun run = start_waiting_run(scratch);
    ASSERT_GT(run.pid, 0);
    // Opening the FIFO waits for verbit to open its input; the new file comes once the list is loaded.
    int writer = open(scratch.path("in").c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "some data", 9), 9);
    bool made = wait_for_new_file(scratch);
    kill(run.pid, signal_number);
    close(writer);
    EXPECT_EQ(wait_for(run.pid), 128 + signal_number);
    EXPECT_TRUE(made) << "no new file appeared";
    EXPECT_TRUE(new_files(scratch).empty()) << new_files(scratch).front() << " was left behind";
    EXPECT_EQ(scratch.read("out"), kOld);
  }
}

// A message in parts has a new file a part: a signal removes every one of them.
TEST(SignalledRun, RemovesTheNewFileOfEveryPart) {
  Scratch scratch;
  scratch.write("out.1", kOld);
  WaitingRun run = start_waiting_run(scratch, false, {"-E", "--parts=2+1"});
  ASSERT_GT(run.pid, 0);
  int writer = open(scratch.path("in").c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "some data", 9), 9);
  for (int tries = 0; tries < 2000 && new_files(scratch).size() < 3; ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(new_files(scratch).size(), 3u);
  kill(run.pid, SIGTERM);
  close(writer);
  EXPECT_EQ(wait_for(run.pid), 128 + SIGTERM);
  EXPECT_TRUE(new_files(scratch).empty()) << new_files(scratch).front() << " was left behind";
  EXPECT_EQ(scratch.read("out.1"), kOld);
  EXPECT_FALSE(scratch.exists("out.2"));
}

// Under nohup a hang-up is ignored, and the run goes on to write its output whole.
TEST(SignalledRun, AnIgnoredHangUpStaysIgnored) {
  Scratch scratch;
  scratch.write("out", kOld);
  WaitingRun run = start_waiting_run(scratch, true);
  ASSERT_GT(run.pid, 0);
  int writer = open(scratch.path("in").c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  ASSERT_TRUE(wait_for_new_file(scratch));
  kill(run.pid, SIGHUP);
  ASSERT_EQ(write(writer, kNote.data(), kNote.size()), static_cast<ssize_t>(kNote.size()));
  close(writer);
  EXPECT_EQ(wait_for(run.pid), 0);
  EXPECT_EQ(e2e::run_verbit_in(scratch.dir(), {"-D", "out"}).out, kNote);
  EXPECT_TRUE(new_files(scratch).empty());
}

// Another user who knows the process number cannot plant every name the new file could take.
TEST(NewFileBeside, HasANameNoOneCanPlantInAdvance) {
  Scratch scratch;
  scratch.write("out", kOld);
  WaitingRun run = start_waiting_run(scratch);
  ASSERT_GT(run.pid, 0);
  // verbit waits for a writer of its input before it makes anything: plant what a guess would give.
  std::vector<std::string> planted;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = ".verbit-" + std::to_string(run.pid) + "-" + std::to_string(attempt) + ".tmp";
    scratch.write(name, "planted\n");
    planted.push_back(name);
  }
  int writer = open(scratch.path("in").c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  // A run that fails at once leaves the FIFO without a reader: the write then fails, not the test.
  struct sigaction ignore = {}, before = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  ssize_t written = write(writer, kNote.data(), kNote.size());
  sigaction(SIGPIPE, &before, nullptr);
  close(writer);
  EXPECT_EQ(written, static_cast<ssize_t>(kNote.size()));
  ASSERT_EQ(wait_for(run.pid), 0);
  for (const std::string& name : planted) EXPECT_EQ(scratch.read(name), "planted\n");
  ProcessResult back = e2e::run_verbit_in(scratch.dir(), {"-D", "out"});
  EXPECT_EQ(back.out, kNote);
  EXPECT_EQ(new_files(scratch).size(), planted.size());
}

}  // namespace
