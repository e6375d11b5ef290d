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

  void Run(size_t n, const std::function<void(size_t)>& task) {
    // The pool serves one caller at a time; another one (a second query)
    // runs its tasks itself rather than wait behind the first.
    std::unique_lock<std::mutex> one(run_mutex_, std::try_to_lock);
    if (!one.owns_lock()) {
      for (size_t i = 0; i < n; ++i) task(i);
      return;
    }
    auto round = std::make_shared<Round>();
    round->task = &task;
    round->count = n;
    round->pending = n;
    current_.store(round);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      number_.fetch_add(1);
    }
    wake_.notify_all();
    Drain(*round);
    auto finished = [&] { return round->pending.load() == 0; };
    if (!SpinUntil(finished)) {
      std::unique_lock<std::mutex> lock(mutex_);
      done_.wait(lock, finished);
    }
    current_.store(nullptr);
  }

 private:
  struct Round {
    const std::function<void(size_t)>* task = nullptr;  // valid while tasks are left
    size_t count = 0;
    std::atomic<size_t> next{0};
    std::atomic<size_t> pending{0};
  };

  void Drain(Round& round) {
    for (;;) {
      size_t i = round.next.fetch_add(1);
      if (i >= round.count) return;
      (*round.task)(i);
      if (round.pending.fetch_sub(1) == 1) {
        std::lock_guard<std::mutex> lock(mutex_);  // the caller may be about to wait
        done_.notify_all();
      }
    }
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
      seen = number_.load();
      // The round of that call, or a later one, or none when it is over.
      std::shared_ptr<Round> round = current_.load();
      if (round) Drain(*round);
    }
  }

  size_t size_ = 1;
  std::mutex run_mutex_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::atomic<std::shared_ptr<Round>> current_;
  std::atomic<uint64_t> number_{0};  // changed under mutex_, read without it while spinning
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
