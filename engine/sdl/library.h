// Libraries loaded on first use instead of when the program starts: a table of the functions used,
// looked up in the library once. The browser build links them in (a page loads no libraries) and
// takes the linked functions.
//
//     #define MY_FUNCTIONS(X) X(Lib_Init) X(Lib_Quit)
//     struct Lib {
//         bool ok = false;
//         MY_FUNCTIONS(VANTARIS_LIBRARY_POINTER)
//     };
//     const Lib* lib() {
//         static const Lib loaded = [] { Lib table; VANTARIS_LIBRARY_LOAD(table, "libx.so.1", MY_FUNCTIONS);
//         return table; }(); return loaded.ok ? &loaded : nullptr;
//     }
#pragma once

#include <SDL2/SDL_loadso.h>

/// One member of a table: the pointer to function `name`.
#define VANTARIS_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;

#define VANTARIS_LIBRARY_LINKED(name) table_.name = &::name;
#define VANTARIS_LIBRARY_LOOKUP(name)                                                     \
    table_.name = reinterpret_cast<decltype(table_.name)>(SDL_LoadFunction(lib_, #name)); \
    table_.ok = table_.ok && table_.name != nullptr;

/// Fills `table` with the functions FUNCTIONS lists; its `ok` is set when every one was found (else
/// SDL's error says why). The library stays loaded for the process's life.
#if defined(__EMSCRIPTEN__)
#define VANTARIS_LIBRARY_LOAD(table, library, FUNCTIONS) \
    do {                                                 \
        auto& table_ = (table);                          \
        FUNCTIONS(VANTARIS_LIBRARY_LINKED)               \
        table_.ok = true;                                \
    } while (false)
#else
#define VANTARIS_LIBRARY_LOAD(table, library, FUNCTIONS) \
    do {                                                 \
        auto& table_ = (table);                          \
        void* lib_ = SDL_LoadObject(library);            \
        table_.ok = lib_ != nullptr;                     \
        if (lib_) {                                      \
            FUNCTIONS(VANTARIS_LIBRARY_LOOKUP)           \
        }                                                \
    } while (false)
#endif
