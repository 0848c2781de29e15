# The browser build (the `web` preset): honkhaul.js + honkhaul.wasm + honkhaul.data (the assets)
# beside index.html in build/web/page/, checked against the page's size budget after each link.

set(HH_WEB_BUDGET_BYTES 1048576 CACHE STRING "Largest brotli size of the whole page")
set(HH_WEB_OUT ${CMAKE_BINARY_DIR}/page)
file(MAKE_DIRECTORY ${HH_WEB_OUT})

hh_layer_root(backend_web backends/web backends/gles)
hh_sources(HH_WEB_SOURCES backends/web)
add_library(hh_backend_web STATIC ${HH_WEB_SOURCES} ${HH_GLES_SOURCES})
target_include_directories(hh_backend_web PUBLIC ${CMAKE_BINARY_DIR}/layers/backend_web)
target_link_libraries(hh_backend_web PUBLIC hh_engine nlohmann_json::nlohmann_json)

hh_layer_root(app app)
set(HH_APP_SOURCES ${CMAKE_SOURCE_DIR}/src/app/services.cpp ${CMAKE_SOURCE_DIR}/src/app/driver.cpp
                    ${CMAKE_SOURCE_DIR}/src/app/options.cpp)
add_library(hh_app STATIC ${HH_APP_SOURCES})
target_include_directories(hh_app PUBLIC ${CMAKE_BINARY_DIR}/layers/app)
target_link_libraries(hh_app PUBLIC hh_game hh_services hh_engine hh_backend_headless
                      hh_backend_web)

# Debian's emscripten minifies with Debian's JavaScript modules, which a node from elsewhere does
# not look for.
set_property(DIRECTORY PROPERTY RULE_LAUNCH_LINK "env NODE_PATH=/usr/share/nodejs:/usr/lib/nodejs")

# The page's own copy of the assets (tools/web-assets): smaller sounds and font, desktop files
# untouched. Remade when an asset or the script changes.
set(HH_WEB_AUDIO_QUALITY 0 CACHE STRING "Vorbis quality of the page's sounds (-1 to 10)")
set(HH_WEB_AUDIO_RATE 16000 CACHE STRING "Sample rate of the page's sounds")
set(A ${CMAKE_BINARY_DIR}/web-assets)
file(GLOB_RECURSE HH_WEB_ASSET_INPUTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/sprites/*
     ${CMAKE_SOURCE_DIR}/assets/audio/* ${CMAKE_SOURCE_DIR}/assets/config/*)
add_custom_command(OUTPUT ${A}.stamp
  COMMAND ${CMAKE_SOURCE_DIR}/tools/web-assets ${CMAKE_SOURCE_DIR}/assets ${A}
          ${HH_WEB_AUDIO_QUALITY} ${HH_WEB_AUDIO_RATE}
  COMMAND ${CMAKE_COMMAND} -E touch ${A}.stamp
  DEPENDS ${HH_WEB_ASSET_INPUTS} ${CMAKE_SOURCE_DIR}/assets/fonts/Comfortaa-Bold.ttf
          ${CMAKE_SOURCE_DIR}/tools/web-assets
  COMMENT "Web assets: sounds and font for the page"
  VERBATIM)
add_custom_target(hh_web_assets DEPENDS ${A}.stamp)

add_executable(honkhaul src/app/web_main.cpp)
target_link_libraries(honkhaul PRIVATE hh_app)
set_target_properties(honkhaul PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${HH_WEB_OUT} SUFFIX ".js")
target_link_options(honkhaul PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sMAX_WEBGL_VERSION=1
  -sMALLOC=emmalloc
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  -sGL_TRACK_ERRORS=0
  -sHTML5_SUPPORT_DEFERRING_USER_SENSITIVE_REQUESTS=0
  -sTEXTDECODER=2
  -sSUPPORT_ERRNO=0
  # No eval: the page's content policy forbids it.
  -sDYNAMIC_EXECUTION=0
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_hh_web_inspect,_hh_web_remote_config_done
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/media.js"
  # Only what the game reads: the sprites, the sounds, the settings and the one font it draws.
  "SHELL:--preload-file ${A}/sprites@/assets/sprites"
  "SHELL:--preload-file ${A}/audio@/assets/audio"
  "SHELL:--preload-file ${A}/config@/assets/config"
  "SHELL:--preload-file ${A}/fonts/Comfortaa-Bold.ttf@/assets/fonts/Comfortaa-Bold.ttf")
add_dependencies(honkhaul hh_web_assets)
set_property(TARGET honkhaul APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/media.js
             ${A}.stamp)

# The page, with the remote configuration's address when one is set: its origin is the one other
# place the page may connect to.
set(HH_WEB_REMOTE_CONFIG_URL "" CACHE STRING "Address of the page's remote configuration (http or https)")
set(HH_WEB_CONNECT_SRC "")
if(HH_WEB_REMOTE_CONFIG_URL)
  if(NOT HH_WEB_REMOTE_CONFIG_URL MATCHES "^(https?://[A-Za-z0-9.:-]+)(/[^\"<> ]*)?$")
    message(FATAL_ERROR "HH_WEB_REMOTE_CONFIG_URL: not an http or https address: ${HH_WEB_REMOTE_CONFIG_URL}")
  endif()
  set(HH_WEB_CONNECT_SRC " ${CMAKE_MATCH_1}")
endif()
string(REPLACE "&" "&amp;" HH_WEB_REMOTE_CONFIG_HTML "${HH_WEB_REMOTE_CONFIG_URL}")
configure_file(${CMAKE_SOURCE_DIR}/web/index.html ${HH_WEB_OUT}/index.html @ONLY)

# The web app manifest and its icons (drawn by tools/make-web-icons from the game's logo).
configure_file(${CMAKE_SOURCE_DIR}/web/manifest.webmanifest ${HH_WEB_OUT}/manifest.webmanifest COPYONLY)
foreach(size 192 512)
  configure_file(${CMAKE_SOURCE_DIR}/web/icons/icon-${size}.png ${HH_WEB_OUT}/icons/icon-${size}.png COPYONLY)
endforeach()

add_custom_command(TARGET honkhaul POST_BUILD
  # The font's licence goes with the page's files; the page itself never loads it.
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/assets/fonts/OFL.txt ${HH_WEB_OUT}/font-licence.txt
  VERBATIM)

# The service worker, versioned by the contents of every file it keeps; then the page's size.
set(HH_WEB_PAGE_FILES index.html honkhaul.js honkhaul.wasm honkhaul.data manifest.webmanifest
    icons/icon-192.png icons/icon-512.png font-licence.txt)
add_custom_command(OUTPUT ${HH_WEB_OUT}/sw.js
  COMMAND ${CMAKE_COMMAND} -DPAGE=${HH_WEB_OUT} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/sw.js
          "-DFILES=${HH_WEB_PAGE_FILES}" -P ${CMAKE_SOURCE_DIR}/web/page-version.cmake
  COMMAND ${CMAKE_SOURCE_DIR}/tools/web-size ${HH_WEB_OUT} ${HH_WEB_BUDGET_BYTES}
  DEPENDS honkhaul ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/web/page-version.cmake
          ${HH_WEB_OUT}/index.html ${HH_WEB_OUT}/manifest.webmanifest
          ${HH_WEB_OUT}/icons/icon-192.png ${HH_WEB_OUT}/icons/icon-512.png
          ${CMAKE_SOURCE_DIR}/tools/web-size
  COMMENT "Web page: service worker version and size"
  VERBATIM)
add_custom_target(hh_web_page ALL DEPENDS ${HH_WEB_OUT}/sw.js)

# The first frame's baseline (bench/bare_webgl.cpp): a bare page that draws one WebGL quad, in
# build/web/bare/, measured against the game's page by tools/web-first-frame.
add_executable(bare_webgl ${CMAKE_SOURCE_DIR}/bench/bare_webgl.cpp)
target_include_directories(bare_webgl PRIVATE ${CMAKE_BINARY_DIR}/layers/backend_web)
set_target_properties(bare_webgl PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bare SUFFIX ".js")
target_link_options(bare_webgl PRIVATE -sENVIRONMENT=web -sMAX_WEBGL_VERSION=1 -sMALLOC=emmalloc
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 -sDYNAMIC_EXECUTION=0 -sSUPPORT_ERRNO=0)
configure_file(${CMAKE_SOURCE_DIR}/bench/bare_webgl.html ${CMAKE_BINARY_DIR}/bare/index.html COPYONLY)
