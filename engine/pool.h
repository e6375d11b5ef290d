#pragma once
// A fixed set of worker threads for the stages that split their work
// (walk, scan, sort); started once, reused by every call.
#include <cstddef>
#include <functional>

namespace engine {

size_t PoolSize();
// Runs task(0) .. task(n - 1) on the pool and the calling thread; returns
// when all have finished. Callers at the same time share the workers, the
// newest first.
void ParallelFor(size_t n, const std::function<void(size_t)>& task);

}  // namespace engine
