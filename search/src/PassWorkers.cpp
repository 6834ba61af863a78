// search/src/PassWorkers.cpp - a small pool of std::thread workers for the search pass. The
// threads wait on a condition between jobs; a job's start and end are one lock round each.
#include "PassWorkers.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Pool {
  std::mutex lock;
  std::condition_variable wake;   // a job was started
  std::condition_variable done;   // a worker left its job
  std::vector<std::thread> threads;
  PassScan* job = nullptr;       // the running scan
  uint64_t generation = 0;        // counts the jobs started
  int wanted = 0;                 // workers that take part in the current job
  int taken = 0;                  // of them, those that have started it
  int running = 0;                // workers inside the job

  void serve() {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      wake.wait(hold, [&] { return generation != seen && taken < wanted; });
      seen = generation;
      ++taken;
      ++running;
      PassScan* mine = job;
      hold.unlock();
      workPassScan(*mine);
      hold.lock();
      if (--running == 0) done.notify_all();
    }
  }
};

// Never destroyed: the idle workers wait until the process ends, so no exit path waits for
// them or wakes them into a destroyed pool.
Pool& pool() {
  static Pool* instance = new Pool;
  return *instance;
}

}  // namespace

void startPassJob(PassScan& scan, int helpers) {
  Pool& p = pool();
  {
    std::lock_guard<std::mutex> hold(p.lock);
    while (static_cast<int>(p.threads.size()) < helpers)
      p.threads.emplace_back([&p] { p.serve(); });
    p.job = &scan;
    p.wanted = helpers;
    p.taken = 0;
    ++p.generation;
  }
  p.wake.notify_all();
}

void finishPassJob() {
  Pool& p = pool();
  std::unique_lock<std::mutex> hold(p.lock);
  // Workers that have not started the job yet never will: it is over.
  p.wanted = p.taken;
  p.done.wait(hold, [&] { return p.running == 0; });
}
