// The worker pool: each thread sleeps until a new job's generation is set, runs it, and the last
// to finish wakes the caller.
#include "cover/worker_pool.h"

#include <functional>
#include <system_error>

namespace {

void work(WorkerPool& pool, int worker) {
  // The last generation this thread ran; a job posted before it reaches the wait still differs
  // from this, so no wake-up is missed.
  uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(pool.mutex);
  for (;;) {
    pool.wake.wait(lock, [&] { return pool.stopping || pool.generation != seen; });
    if (pool.stopping) return;
    seen = pool.generation;
    void (*job)(void*, int) = pool.job;
    void* context = pool.context;
    // The job runs unlocked so that workers overlap; its pointers were copied under the lock.
    lock.unlock();
    job(context, worker);
    lock.lock();
    if (--pool.busy == 0) pool.finished.notify_one();
  }
}

}  // namespace

void start_pool(WorkerPool& pool, int extra) {
  for (int worker = 1; worker <= extra; ++worker) {
    try {
      pool.threads.emplace_back(work, std::ref(pool), worker);
    } catch (const std::system_error&) {
      // Fewer threads will do, as run_on_pool counts those that exist.
      break;
    }
  }
}

void stop_pool(WorkerPool& pool) {
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.stopping = true;
  }
  pool.wake.notify_all();
  // A worker in mid-job finishes it before it sees stopping.
  for (std::thread& thread : pool.threads) thread.join();
}

void run_on_pool(WorkerPool& pool, void (*job)(void*, int), void* context) {
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.job = job;
    pool.context = context;
    // The caller is not counted: with three threads, busy falls from 3 to 0.
    pool.busy = static_cast<int>(pool.threads.size());
    pool.generation++;
  }
  pool.wake.notify_all();
  job(context, 0);
  std::unique_lock<std::mutex> lock(pool.mutex);
  // Returning only at zero keeps context valid for every worker.
  pool.finished.wait(lock, [&] { return pool.busy == 0; });
}
