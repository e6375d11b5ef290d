#include "engine/pool.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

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
    {
      std::lock_guard<std::mutex> lock(mutex_);
      current_ = round;
      ++number_;
    }
    wake_.notify_all();
    Drain(*round);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return round->pending == 0; });
    current_.reset();
  }

 private:
  struct Round {
    const std::function<void(size_t)>* task = nullptr;
    size_t count = 0;
    std::atomic<size_t> next{0};
    size_t pending = 0;  // guarded by mutex_
  };

  void Drain(Round& round) {
    for (;;) {
      size_t i = round.next.fetch_add(1);
      if (i >= round.count) return;
      (*round.task)(i);
      std::lock_guard<std::mutex> lock(mutex_);
      if (--round.pending == 0) done_.notify_all();
    }
  }

  void Work() {
    pthread_setname_np(pthread_self(), "engine-pool");  // not the name of the thread that made the pool
    uint64_t seen = 0;
    for (;;) {
      std::shared_ptr<Round> round;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return number_ != seen && current_; });
        seen = number_;
        round = current_;
      }
      Drain(*round);
    }
  }

  size_t size_ = 1;
  std::mutex run_mutex_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::shared_ptr<Round> current_;
  uint64_t number_ = 0;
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
