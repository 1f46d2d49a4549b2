// Whether the engine starts threads of its own. A browser build has none (ENG_THREADS=0): background
// work there runs on the main thread in slices between frames, or at once where it is short.
#pragma once

#include <cstddef>
#include <functional>

#ifndef ENG_THREADS
#define ENG_THREADS 1
#endif

namespace eng {

inline constexpr bool kEngineThreads = ENG_THREADS != 0;

/// Calls work(i) for every i below `count`, on at most `threads` threads at once (the caller is one of
/// them; at most 8), and returns when all are done. Jobs go to whoever is free, so a helper slow to
/// wake delays nothing. The helper threads are started when first needed and kept for the next call;
/// without engine threads everything runs on the caller. One call at a time: others wait.
void parallel_for(size_t count, int threads, const std::function<void(size_t)>& work);

}  // namespace eng
