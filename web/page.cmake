# The browser build of the vantaris program: vantaris.js + vantaris.wasm + the resources in packs by
# screen (pack-*.data, web/site.py) beside the page (index.html, page.js), all in the build folder's
# web/ directory.
# Two programs of the same game: vantaris (vantaris.js + .wasm) for a page with WebGL, where the engine's
# GL renderer draws, built without SDL's renderers (a quarter of the wasm: its software renderer and
# blitters), and vantaris-soft with them, which the page loads instead where WebGL is missing
# (web/packs.js) and for its headless runs, as before.
add_library(web_platform_gl OBJECT ${PROJECT_SOURCE_DIR}/engine/sdl/platform.cpp)
target_compile_definitions(web_platform_gl PRIVATE VANTARIS_SDL_RENDERER=0)
target_link_libraries(web_platform_gl PRIVATE eng_sdl)
add_executable(vantaris ${PROJECT_SOURCE_DIR}/host/web/web_main.cpp $<TARGET_OBJECTS:web_platform_gl>)
add_executable(vantaris_soft ${PROJECT_SOURCE_DIR}/host/web/web_main.cpp)
set(VANTARIS_WEB_OUT ${CMAKE_BINARY_DIR}/web CACHE PATH "Where the page and the game go")
set(web_out ${VANTARIS_WEB_OUT})
set_target_properties(vantaris_soft PROPERTIES OUTPUT_NAME vantaris-soft)
foreach(program vantaris vantaris_soft)
  # game_app: the screen table, which the page is asked about before a screen is built (its pack).
  target_link_libraries(${program} PRIVATE vantaris_host game_state game_app)
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${web_out} SUFFIX ".js")
  target_link_options(${program} PRIVATE
    # The page mounts the packs into the file system as they arrive (web/packs.js).
    "-sFORCE_FILESYSTEM=1"
    "-lidbfs.js"
    "-sALLOW_MEMORY_GROWTH=1" "-sINITIAL_MEMORY=64MB" "-sMAXIMUM_MEMORY=2GB"
    "-sINVOKE_RUN=0" "-sEXIT_RUNTIME=0" "-sENVIRONMENT=web"
    "-sEXPORTED_RUNTIME_METHODS=[callMain,FS,IDBFS,UTF8ToString,ccall,HEAPF32]"
    "-sEXPORTED_FUNCTIONS=[_main,_vantaris_web_back,_vantaris_web_exit_answer,_vantaris_web_sync_failed,_vantaris_web_locate,_vantaris_web_picture_written,_vantaris_web_pack_mounted,_malloc,_free]"
    # The GL renderer asks for GL ES 2, which is WebGL 1: no WebGL 2 glue.
    "-sMIN_WEBGL_VERSION=1" "-sMAX_WEBGL_VERSION=1"
    # Compiled and linked for size (web/libraries.cmake: the link at -Os, for the full C library).
    "${VANTARIS_WEB_LINK_OPT}"
    "-sMINIFY_HTML=0")
  # The game's script minified once it is linked (web/minify.mjs, Debian's terser).
  add_custom_command(TARGET ${program} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs node ${PROJECT_SOURCE_DIR}/web/minify.mjs
            $<TARGET_FILE:${program}>
    VERBATIM)
endforeach()
# The resources packed as the browser gets them: every PNG recompressed without loss (web/resources.py).
file(GLOB_RECURSE resource_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*)
set(web_resources_stamp ${CMAKE_BINARY_DIR}/web-resources/.stamp)
add_custom_command(OUTPUT ${web_resources_stamp}
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/web/resources.py ${PROJECT_SOURCE_DIR}/resources
          ${CMAKE_BINARY_DIR}/web-resources/resources
  COMMAND ${CMAKE_COMMAND} -E touch ${web_resources_stamp}
  DEPENDS ${PROJECT_SOURCE_DIR}/web/resources.py ${resource_files}
  COMMENT "the resources for the browser (PNGs recompressed without loss)")
add_custom_target(web_resources DEPENDS ${web_resources_stamp})
# The screens' files and routes as the game's own table gives them (web/screen_files.cpp, run by node):
# what web/site.py packs by.
add_executable(screen_files ${PROJECT_SOURCE_DIR}/web/screen_files.cpp)
target_link_libraries(screen_files PRIVATE game_app)
# One file (the wasm inside): node runs it at once, with no fetch of a wasm beside it.
target_link_options(screen_files PRIVATE "-sENVIRONMENT=node" "-sEXIT_RUNTIME=1" "-sSINGLE_FILE=1")
set(web_screens ${CMAKE_BINARY_DIR}/web-resources/screens.json)
add_custom_command(OUTPUT ${web_screens}
  COMMAND node $<TARGET_FILE:screen_files> > ${web_screens}.tmp
  COMMAND ${CMAKE_COMMAND} -E rename ${web_screens}.tmp ${web_screens}
  DEPENDS screen_files
  COMMENT "the screens' files and routes")
add_custom_target(web_screens DEPENDS ${web_screens})
# index.html and sw.js are written by web/site.py, which names this version's hashed files in them.
foreach(page_file page.js fit.js packs.js back.js storage.js audio.js picture.js manifest.webmanifest)
  configure_file(${PROJECT_SOURCE_DIR}/web/${page_file} ${web_out}/${page_file} COPYONLY)
endforeach()
# The page's own pictures (the backdrop around the frame, the home-screen icons), made from the game's art.
set(web_assets_py ${PROJECT_SOURCE_DIR}/tools/assets/web_assets.py)
set(web_assets ${web_out}/backdrop.webp ${web_out}/backdrop.css ${web_out}/icon-32.png ${web_out}/icon-192.png ${web_out}/icon-512.png
    ${web_out}/icon-maskable-512.png)
add_custom_command(OUTPUT ${web_assets}
  COMMAND /usr/bin/python3 ${web_assets_py} ${web_out}
  DEPENDS ${web_assets_py} ${PROJECT_SOURCE_DIR}/tools/assets/icon.py ${PROJECT_SOURCE_DIR}/resources/main_bg.png
          ${PROJECT_SOURCE_DIR}/resources/Character-1.png
  COMMENT "the page's backdrop and icons")
add_custom_target(web_assets ALL DEPENDS ${web_assets})
add_dependencies(vantaris web_assets)
# The site: hashed names, the service worker's list, gzip and brotli beside each file (web/site.py).
add_custom_target(web_site ALL
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/web/site.py ${web_out}
          --resources ${CMAKE_BINARY_DIR}/web-resources/resources --screens ${web_screens}
  DEPENDS ${PROJECT_SOURCE_DIR}/web/site.py ${PROJECT_SOURCE_DIR}/web/index.html ${PROJECT_SOURCE_DIR}/web/sw.js
  COMMENT "the site: the packs by screen, hashed names, the offline list, compressed forms")
add_dependencies(web_site vantaris vantaris_soft web_assets web_resources web_screens)
