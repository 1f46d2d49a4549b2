// This program's operator new: every allocation counted on its thread, the GL driver's told apart.
#include "bench/playthrough/allocations.h"

#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

thread_local uint64_t t_allocations = 0;

/// Address ranges of the GL driver's code (Mesa, its LLVM), known once the display is open.
struct CodeRange {
    uintptr_t lo, hi;
};
CodeRange g_driver[32];
int g_driver_count = 0;

void find_driver_code() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* n = info->dlpi_name;
            const bool driver =
                n && (std::strstr(n, "/dri/") || std::strstr(n, "LLVM") || std::strstr(n, "libGL") ||
                      std::strstr(n, "glapi") || std::strstr(n, "gallium") || std::strstr(n, "mesa"));
            for (int i = 0; driver && i < info->dlpi_phnum && g_driver_count < 32; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
                const uintptr_t lo = info->dlpi_addr + ph.p_vaddr;
                g_driver[g_driver_count++] = {lo, lo + ph.p_memsz};
            }
            return 0;
        },
        nullptr);
}

bool in_driver(const void* address) {
    const auto a = reinterpret_cast<uintptr_t>(address);
    for (int i = 0; i < g_driver_count; ++i)
        if (a >= g_driver[i].lo && a < g_driver[i].hi) return true;
    return false;
}

/// Every allocation of a frame without input is told apart by its call stack (the GL driver's or ours);
/// the stacks of our first few are kept until the frame turns out to be steady.
constexpr int kStackDepth = 32, kStacksPerFrame = 16;
struct Stacks {
    bool on = false;      // classifying (a frame without input)
    bool busy = false;    // inside backtrace(), whose own allocations are not classified
    uint64_t driver = 0;  // allocations made by the GL driver in this frame
    int count = 0;        // stacks of our own allocations kept
    void* frames[kStacksPerFrame][kStackDepth];
    int depth[kStacksPerFrame];
    void* scratch[kStackDepth];
    void reset(bool classify) {
        on = classify;
        driver = 0;
        count = 0;
    }
};
thread_local Stacks t_stacks;

bool through_driver(void* const* frames, int depth) {
    for (int k = 0; k < depth; ++k)
        if (in_driver(frames[k])) return true;
    return false;
}

/// `caller`: the code that called operator new. When that is the driver's, the stack is not walked (the
/// rasteriser's shader compiler allocates thousands of times, and a walk costs microseconds).
void note_allocation(const void* caller) {
    ++t_allocations;
    Stacks& s = t_stacks;
    if (!s.on || s.busy) return;
    if (in_driver(caller)) {
        ++s.driver;
        return;
    }
    s.busy = true;
    const int depth = backtrace(s.scratch, kStackDepth);
    if (through_driver(s.scratch, depth)) {
        ++s.driver;
    } else if (s.count < kStacksPerFrame) {
        std::copy(s.scratch, s.scratch + depth, s.frames[s.count]);
        s.depth[s.count++] = depth;
    }
    s.busy = false;
}

/// How many of this frame's allocations the GL driver made.
uint64_t driver_stacks() { return t_stacks.driver; }

/// Prints the kept stacks of our own allocations (at most `left`); returns how many were printed.
int print_stacks(int left, size_t frame, const char* screen, const char* why) {
    Stacks& s = t_stacks;
    int printed = 0;
    for (int i = 0; i < s.count && printed < left; ++i) {
        std::fprintf(stderr, "---- allocation in steady frame %zu of the session (%s%s):\n", frame, screen,
                     why);
        backtrace_symbols_fd(s.frames[i], s.depth[i], STDERR_FILENO);
        ++printed;
    }
    return printed;
}

void* allocate(std::size_t size, const void* caller) {
    note_allocation(caller);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocate_aligned(std::size_t size, std::align_val_t align, const void* caller) {
    note_allocation(caller);
    const std::size_t a = std::max(static_cast<std::size_t>(align), sizeof(void*));
    if (void* p = std::aligned_alloc(a, (std::max<std::size_t>(size, 1) + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

}  // namespace

namespace playthrough {

uint64_t allocations() { return t_allocations; }
void find_driver_code() { ::find_driver_code(); }
void begin_frame(bool classify) { t_stacks.reset(classify); }
void end_frame() { t_stacks.on = false; }
uint64_t driver_allocations() { return driver_stacks(); }
int print_stacks(int left, size_t frame, const char* screen, const char* why) {
    return ::print_stacks(left, frame, screen, why);
}

}  // namespace playthrough

#define VANTARIS_CALLER __builtin_return_address(0)
void* operator new(std::size_t size) { return allocate(size, VANTARIS_CALLER); }
void* operator new[](std::size_t size) { return allocate(size, VANTARIS_CALLER); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    note_allocation(VANTARIS_CALLER);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    note_allocation(VANTARIS_CALLER);
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return allocate_aligned(size, a, VANTARIS_CALLER);
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return allocate_aligned(size, a, VANTARIS_CALLER);
}
#undef VANTARIS_CALLER
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
