// Whether the engine starts threads of its own. A browser build has none (ENG_THREADS=0): background
// work there runs on the main thread in slices between frames, or at once where it is short.
#pragma once

#ifndef ENG_THREADS
#define ENG_THREADS 1
#endif

namespace eng {

inline constexpr bool kEngineThreads = ENG_THREADS != 0;

}  // namespace eng
