# The browser edition, built by em++ (./web.sh): the game's own sources as
# on the desktop; its glyphs from the table vuro_make_glyph_table drew with
# the desktop's font; picture files read and written without SDL and libpng.
# A failing start (no font) is thrown to the page's turn, so everything is
# built and linked with -fexceptions.
set(VURO_GLYPH_TABLE "" CACHE FILEPATH "The glyph table that vuro_make_glyph_table drew")
if(NOT EXISTS "${VURO_GLYPH_TABLE}")
  message(FATAL_ERROR "The web build needs -DVURO_GLYPH_TABLE=FILE, drawn by vuro_make_glyph_table (./web.sh does both)")
endif()
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

file(GLOB VURO_GAME_SOURCES CONFIGURE_DEPENDS
  src/screen/*.cpp src/game/*.cpp src/flow/*.cpp)
add_library(vuro_game STATIC ${VURO_GAME_SOURCES})
target_include_directories(vuro_game PUBLIC src)

add_library(vuro_web_font STATIC
  src/assets/glyph_table_font.cpp src/assets/game_font_web.cpp ${VURO_GLYPH_TABLE})
target_link_libraries(vuro_web_font PUBLIC vuro_game)

# The data files lie beside the program, as in a desktop build tree.
add_library(vuro_files STATIC src/assets/picture_files_web.cpp src/assets/program_folder.cpp
  src/assets/text_file.cpp src/assets/text_file_posix.cpp src/config/online_options.cpp)
target_include_directories(vuro_files PUBLIC src)
target_compile_definitions(vuro_files PRIVATE VURO_INSTALLED_DATA_PATH=".")

add_library(vuro_scripted STATIC
  src/hosts/replay/scripted_host.cpp src/session/script.cpp src/session/script_player.cpp
  src/session/session_recorder.cpp src/session/trace.cpp src/session/held_lines.cpp src/session/rollback.cpp src/session/session_loop.cpp src/session/session.cpp
  src/session/playback.cpp src/session/paced_clock.cpp src/session/session_host.cpp src/session/game_session.cpp)
target_link_libraries(vuro_scripted PUBLIC vuro_game vuro_files)
target_compile_definitions(vuro_scripted PRIVATE VURO_VERSION="${PROJECT_VERSION}")

# What the page needs of online play: the game's messages, the relay's
# frames, the room's link and the lockstep, and the build id that names this
# exact game in the handshake, made as the desktop's is, so that a page and
# a desktop build of the same sources play together. ENet's link and the
# finding through it are the desktop's alone.
file(GLOB VURO_BUILD_ID_INPUTS CONFIGURE_DEPENDS
  src/game/* src/flow/* src/screen/* data/*.bmp data/*.wav)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/generated/build_id.cpp
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
          -DOUTPUT=${CMAKE_BINARY_DIR}/generated/build_id.cpp -P ${CMAKE_SOURCE_DIR}/cmake/build_id.cmake
  DEPENDS ${VURO_BUILD_ID_INPUTS} cmake/build_id.cmake)
add_library(vuro_net STATIC src/net/messages.cpp src/net/relay_messages.cpp src/net/game_link.cpp
  src/net/handshake.cpp src/net/room_link.cpp src/net/lockstep.cpp ${CMAKE_BINARY_DIR}/generated/build_id.cpp)
target_link_libraries(vuro_net PUBLIC vuro_scripted)

# The replay runner under node, reading and writing the machine's own files
# (NODERAWFS); one .js file with the WebAssembly inside.
add_executable(vurorudeva-replay src/hosts/replay/main.cpp src/hosts/replay/replay_online_offline.cpp)
target_link_libraries(vurorudeva-replay PRIVATE vuro_scripted vuro_web_font)
target_link_options(vurorudeva-replay PRIVATE
  -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)

# -Wconversion as on the desktop; clang's would count signedness too, which gcc's leaves out.
foreach(target vuro_game vuro_web_font vuro_files vuro_scripted vuro_net vurorudeva-replay)
  target_compile_options(${target} PRIVATE -Wconversion -Wno-sign-conversion)
endforeach()
set_source_files_properties(${VURO_GLYPH_TABLE} PROPERTIES COMPILE_OPTIONS -Wno-conversion)

file(GLOB VURO_DATA_FILES CONFIGURE_DEPENDS data/*.bmp data/*.wav)
foreach(data_file ${VURO_DATA_FILES})
  get_filename_component(name ${data_file} NAME)
  configure_file(${data_file} ${CMAKE_BINARY_DIR}/${name} COPYONLY)
endforeach()

# The game on the page: web/index.html and web/host.js beside the script and
# its WebAssembly, the sprite sheet and the sounds built in under /data. The
# browser calls the page's turn once a frame; the game never waits inside it,
# so the page needs no ASYNCIFY. The page's files, and nothing else, go into
# site/, the folder a server publishes.
set(VURO_SITE ${CMAKE_BINARY_DIR}/site)
add_executable(vurorudeva src/hosts/web/main.cpp src/hosts/web/web_host.cpp src/hosts/web/web_pads.cpp
  src/hosts/web/websocket_pipe.cpp src/hosts/web/web_online.cpp src/hosts/pad_keys.cpp
  src/hosts/client_area.cpp)
target_link_libraries(vurorudeva PRIVATE vuro_net vuro_scripted vuro_files vuro_web_font)
target_compile_options(vurorudeva PRIVATE -Wconversion -Wno-sign-conversion)
set(VURO_EMBEDDED_DATA)
foreach(name tundra.bmp tundra_fall.wav tundra_hit.wav)
  list(APPEND VURO_EMBEDDED_DATA "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/data/${name}@/data/${name}")
endforeach()
target_link_options(vurorudeva PRIVATE
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -lwebsocket.js
  ${VURO_EMBEDDED_DATA})
set_target_properties(vurorudeva PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VURO_SITE} LINK_DEPENDS
  "${CMAKE_SOURCE_DIR}/data/tundra.bmp;${CMAKE_SOURCE_DIR}/data/tundra_fall.wav;${CMAKE_SOURCE_DIR}/data/tundra_hit.wav")
foreach(page_file index.html host.js)
  configure_file(web/${page_file} ${VURO_SITE}/${page_file} COPYONLY)
endforeach()
