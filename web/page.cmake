# The browser build of the vantaris program: vantaris.js + vantaris.wasm + vantaris.data (the resources,
# packed) beside the page (index.html, page.js), all in the build folder's web/ directory.
add_executable(vantaris ${PROJECT_SOURCE_DIR}/host/web/web_main.cpp)
target_link_libraries(vantaris PRIVATE vantaris_host game_state)
set(VANTARIS_WEB_OUT ${CMAKE_BINARY_DIR}/web CACHE PATH "Where the page and the game go")
set(web_out ${VANTARIS_WEB_OUT})
set_target_properties(vantaris PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${web_out} SUFFIX ".js")
target_link_options(vantaris PRIVATE
  "--preload-file" "${PROJECT_SOURCE_DIR}/resources@/resources"
  "-lidbfs.js"
  "-sALLOW_MEMORY_GROWTH=1" "-sINITIAL_MEMORY=64MB" "-sMAXIMUM_MEMORY=2GB"
  "-sINVOKE_RUN=0" "-sEXIT_RUNTIME=0" "-sENVIRONMENT=web"
  "-sEXPORTED_RUNTIME_METHODS=[callMain,FS,IDBFS,UTF8ToString,ccall,HEAPF32]"
  "-sEXPORTED_FUNCTIONS=[_main,_vantaris_web_back,_vantaris_web_exit_answer,_vantaris_web_sync_failed,_vantaris_web_locate,_vantaris_web_picture_written,_malloc,_free]"
  # SDL's browser audio resumes the page's audio context on the first touch (browsers start it suspended).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/web/library_funcs.json"
  "-sMIN_WEBGL_VERSION=1" "-sMAX_WEBGL_VERSION=2"
  "-sMINIFY_HTML=0")
set_property(TARGET vantaris APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/resources)
foreach(page_file index.html back.js storage.js audio.js picture.js page.js)
  configure_file(${PROJECT_SOURCE_DIR}/web/${page_file} ${web_out}/${page_file} COPYONLY)
endforeach()
