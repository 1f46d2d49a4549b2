# The libraries of the browser build, made by scripts/weblibs.py (scripts/web.sh libs) with Debian's
# emscripten into VANTARIS_WEB_PREFIX, as the targets the native build gets from its find_package() calls.
# Emscripten's own ports of SDL2 would be fetched from the network: the built archives are linked by path.
set(VANTARIS_WEB_PREFIX "" CACHE PATH "Where scripts/web.sh installed the browser build's libraries")
if(NOT EXISTS "${VANTARIS_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "no browser libraries in \"${VANTARIS_WEB_PREFIX}\": build with scripts/web.sh")
endif()

function(web_library target)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  list(TRANSFORM ARGN PREPEND "${VANTARIS_WEB_PREFIX}/lib/")
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARGN}"
    INTERFACE_INCLUDE_DIRECTORIES "${VANTARIS_WEB_PREFIX}/include;${VANTARIS_WEB_PREFIX}/include/SDL2")
endfunction()

web_library(ZLIB::ZLIB libz.a)
web_library(pugixml::pugixml libpugixml.a)
# No SDL_mixer: the page plays the sound (engine/web/web_audio.*).
web_library(PkgConfig::SDL2 libSDL2_ttf.a libfreetype.a libSDL2.a)
# No threads on the web: the engine slices its background work between frames instead.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# Built for size: the wasm is downloaded before the first frame, and the game's drawing is on the GPU.
# (-O3 makes a larger wasm for frames that are as fast: web/wasm_sizes.py says how it was measured.)
set(VANTARIS_WEB_OPT "-Oz" CACHE STRING "The browser build's optimisation level (compile, link, wasm-opt)")
add_compile_options(${VANTARIS_WEB_OPT})
# The link at -Os where the code is compiled at -Oz: a link at -Oz also takes emscripten's size variant
# of the C library, whose memcpy and memset move one byte at a time (clearing a photo's 768 x 1024
# picture took its frame 40 ms, and every image's copies were as slow). -Os links the full C library
# and runs the link's wasm-opt pass for size all the same.
if(VANTARIS_WEB_OPT STREQUAL "-Oz")
  set(VANTARIS_WEB_LINK_OPT "-Os")
else()
  set(VANTARIS_WEB_LINK_OPT "${VANTARIS_WEB_OPT}")
endif()
