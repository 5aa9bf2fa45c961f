// Threads that wait for a job and run it side by side with the caller, which works as worker 0:
// the threaded decoder and encoder start one on first need and keep it for their life.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

struct WorkerPool {
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable finished;
  std::vector<std::thread> threads;
  uint64_t generation = 0;
  int busy = 0;
  bool stopping = false;
  void (*job)(void* context, int worker) = nullptr;
  void* context = nullptr;
};

// Starts up to `extra` threads beside the caller; a machine that refuses more keeps those it gave.
void start_pool(WorkerPool& pool, int extra);
void stop_pool(WorkerPool& pool);
// Runs job(context, w) for every worker w, the caller's 0 among them, and returns when all are done.
void run_on_pool(WorkerPool& pool, void (*job)(void*, int), void* context);
