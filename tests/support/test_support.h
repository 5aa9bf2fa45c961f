// What the tests share: temporary folders and files, running the built verbit as a process, and a
// RunState whose messages are kept in memory so a test can read them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "common/file_streams.h"
#include "common/run_state.h"

struct ProcessResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// The verbit the tests start, the program that starts it (an emulator or wine64, with its
// arguments; empty for none) and the name verbit sees itself started as: those the build was
// configured with, unless the environment names others (VERBIT_TEST_BINARY, VERBIT_TEST_RUNNER,
// VERBIT_TEST_INVOKED_NAME), so that one build of the suites can run another verbit, such as
// verbit.exe under wine64.
const char* verbit_test_binary();
const char* verbit_test_runner();
const char* verbit_test_invoked_name();
#define VERBIT_BINARY verbit_test_binary()
#define VERBIT_RUNNER verbit_test_runner()
#define VERBIT_INVOKED_NAME verbit_test_invoked_name()

// How many rounds a test that repeats a table of cases over other data runs: all of them, or as
// few as VERBIT_TEST_ROUNDS says (at least one), where each verbit started is emulated.
int test_rounds(int all);

// Runs the program with these arguments (argv[0] is the program's path), feeding it stdin_data.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& stdin_data = "");
// What starts verbit: nothing for a native build, else the emulator (qemu-user, wine64) and its arguments.
std::vector<std::string> verbit_runner();
// Arguments every verbit the tests start takes first: under qemu-user for i386 (Debian 12's),
// which never returns from a second thread's start, the decoder's threads are turned off.
std::vector<std::string> verbit_fixed_arguments();
// Runs the built verbit (through its runner); argv[0] is the path it was built at.
ProcessResult run_verbit(const std::vector<std::string>& arguments, const std::string& stdin_data = "");
// Runs a command line through /bin/sh -c.
ProcessResult run_shell(const std::string& command, const std::string& stdin_data = "");

// A fresh folder under the system's temporary folder, removed by remove_tree.
std::string make_temp_dir();
void remove_tree(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

// Deterministic pseudo-random bytes.
std::string random_bytes(size_t size, uint32_t seed);

// A RunState with a dictionary of its own to load, as the command line has.
struct TestRun {
  Dictionary dictionary;
  RunState state;
  TestRun() { state.dictionary = &dictionary; }
  TestRun(const TestRun&) = delete;
  TestRun& operator=(const TestRun&) = delete;
};

// A RunState whose messages go to memory; messages() returns what was printed so far.
struct CapturedState {
  Dictionary dictionary;
  RunState state;
  std::string printed;
  CapturedState();
  CapturedState(const CapturedState&) = delete;
  CapturedState& operator=(const CapturedState&) = delete;
  std::string messages();
};

// The run's input from a string, and its output into a string, through memory streams.
void set_input_text(RunState& state, const std::string& bytes);
struct CapturedOutput {
  std::string bytes;
  explicit CapturedOutput(RunState& state);
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;
  // Flushes the run's output block and returns all bytes written.
  std::string text(RunState& state);
};

// A stream over the bytes, for the dictionary loaders.
FILE* memory_file(const std::string& bytes);

// Words joined by line feeds, each line ended.
std::string lines_of(const std::vector<std::string>& words);
