#include "engine/pool.h"

#include <immintrin.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

// A query runs several rounds one right after the other: between them the
// workers stay awake this long instead of being put to sleep and woken.
constexpr auto kSpin = std::chrono::microseconds(500);

// Spins until done() holds or kSpin has passed; true when it holds. It
// yields as it goes, so that on a busy processor the others run first.
template <typename Done>
bool SpinUntil(Done done) {
  auto until = std::chrono::steady_clock::now() + kSpin;
  for (;;) {
    for (int i = 0; i < 32; ++i) {
      if (done()) return true;
      _mm_pause();
    }
    if (std::chrono::steady_clock::now() > until) return done();
    sched_yield();
  }
}

class Pool {
 public:
  Pool() {
    size_ = std::max(1u, std::thread::hardware_concurrency());
    for (size_t i = 1; i < size_; ++i) std::thread([this] { Work(); }).detach();
  }

  size_t size() const { return size_; }

  // Callers at the same time share the workers: each worker takes its next
  // task from the newest round that has tasks left, so that a query is not
  // left to run alone behind a long sort (which its own caller goes on with).
  void Run(size_t n, const std::function<void(size_t)>& task) {
    auto round = std::make_shared<Round>();
    round->task = &task;
    round->count = n;
    round->pending = n;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      rounds_.push_back(round);
      number_.fetch_add(1);
    }
    wake_.notify_all();
    Drain(*round, nullptr);
    auto finished = [&] { return round->pending.load() == 0; };
    if (!SpinUntil(finished)) {
      std::unique_lock<std::mutex> lock(mutex_);
      done_.wait(lock, finished);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase(rounds_, round);
  }

 private:
  struct Round {
    const std::function<void(size_t)>* task = nullptr;  // valid while tasks are left
    size_t count = 0;
    std::atomic<size_t> next{0};
    std::atomic<size_t> pending{0};
  };

  // Runs the round's tasks until none is left, or (for a worker, which
  // passes the number of rounds it has seen) until a newer round came.
  void Drain(Round& round, const uint64_t* seen) {
    while (!seen || number_.load() == *seen) {
      size_t i = round.next.fetch_add(1);
      if (i >= round.count) return;
      (*round.task)(i);
      if (round.pending.fetch_sub(1) == 1) {
        std::lock_guard<std::mutex> lock(mutex_);  // the caller may be about to wait
        done_.notify_all();
      }
    }
  }

  // The newest round with tasks left, or none.
  std::shared_ptr<Round> Newest() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = rounds_.rbegin(); it != rounds_.rend(); ++it)
      if ((*it)->next.load() < (*it)->count) return *it;
    return nullptr;
  }

  void Work() {
    pthread_setname_np(pthread_self(), "engine-pool");  // not the name of the thread that made the pool
    uint64_t seen = 0;
    for (;;) {
      auto called = [&] { return number_.load() != seen; };
      if (!SpinUntil(called)) {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, called);
      }
      // Seen before looking: a round added meanwhile wakes this loop again.
      seen = number_.load();
      while (std::shared_ptr<Round> round = Newest()) {
        Drain(*round, &seen);
        seen = number_.load();
      }
    }
  }

  size_t size_ = 1;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::shared_ptr<Round>> rounds_;  // under mutex_, oldest first
  std::atomic<uint64_t> number_{0};  // rounds begun; changed under mutex_, read without it while spinning
};

Pool& GetPool() {
  static Pool* pool = new Pool;  // never destroyed: its threads live as long as the process
  return *pool;
}

}  // namespace

size_t PoolSize() { return GetPool().size(); }

void ParallelFor(size_t n, const std::function<void(size_t)>& task) {
  if (n == 0) return;
  if (n == 1) {
    task(0);
    return;
  }
  GetPool().Run(n, task);
}

}  // namespace engine
