# The Windows edition's own part of the build (included by CMakeLists.txt
# when cross-building for Windows): where the data files lie, the programs'
# icon and manifest, and the zip a player unpacks.

# The zip keeps the data files in data/ beside the programs; a build tree has
# them beside them.
target_compile_definitions(vuro_files PRIVATE VURO_INSTALLED_DATA_PATH="data")

# The game is a GUI program: no console window opens with it.
set_target_properties(vurorudeva PROPERTIES WIN32_EXECUTABLE TRUE)
# Without their symbols the programs are a fraction of the size.
target_link_options(vurorudeva PRIVATE -s)
target_link_options(vurorudeva-replay PRIVATE -s)

# The icon, from the PNG icons the Linux menu has, and the resources of both programs.
set(VURO_ICON_SIZES 16 32 48 64 128 256)
list(TRANSFORM VURO_ICON_SIZES PREPEND ${CMAKE_SOURCE_DIR}/data/icons/icon- OUTPUT_VARIABLE VURO_ICON_PNGS)
list(TRANSFORM VURO_ICON_PNGS APPEND .png)
set(VURO_ICON ${CMAKE_BINARY_DIR}/vurorudeva.ico)
add_custom_command(OUTPUT ${VURO_ICON}
  COMMAND python3 ${CMAKE_SOURCE_DIR}/dist/windows/make_icon.py ${VURO_ICON} ${VURO_ICON_PNGS}
  DEPENDS ${VURO_ICON_PNGS} dist/windows/make_icon.py)
configure_file(dist/windows/vurorudeva.rc.in ${CMAKE_BINARY_DIR}/vurorudeva.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/vurorudeva.rc PROPERTIES
  OBJECT_DEPENDS "${VURO_ICON};${CMAKE_SOURCE_DIR}/dist/windows/vurorudeva.manifest")
target_sources(vurorudeva PRIVATE ${CMAKE_BINARY_DIR}/vurorudeva.rc)
target_sources(vurorudeva-replay PRIVATE ${CMAKE_BINARY_DIR}/vurorudeva.rc)

# build-windows/vurorudeva-VERSION-windows-x64.zip: one folder holding the
# programs, data/, fonts/ (which windows.sh puts in the build folder, with
# their licences), the game's licence and those of the libraries linked in
# (from windows.sh) in licences/, and README.txt.
set(VURO_LICENCES "${VURO_WINDOWS_LIBRARIES}/licences" CACHE PATH "The linked libraries' licence texts")
set(VURO_ZIP_NAME vurorudeva-${PROJECT_VERSION}-windows-x64)
set(VURO_ZIP ${CMAKE_BINARY_DIR}/${VURO_ZIP_NAME}.zip)
set(VURO_STAGE ${CMAKE_BINARY_DIR}/zip/${VURO_ZIP_NAME})
file(GLOB VURO_FONT_FILES CONFIGURE_DEPENDS ${CMAKE_BINARY_DIR}/fonts/*)
file(GLOB VURO_LICENCE_FILES CONFIGURE_DEPENDS ${VURO_LICENCES}/*)
add_custom_command(OUTPUT ${VURO_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip ${VURO_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VURO_STAGE}/data ${VURO_STAGE}/fonts ${VURO_STAGE}/licences
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:vurorudeva> $<TARGET_FILE:vurorudeva-replay>
          ${CMAKE_SOURCE_DIR}/dist/windows/README.txt ${VURO_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy ${VURO_DATA_FILES} ${VURO_STAGE}/data
  COMMAND ${CMAKE_COMMAND} -E copy ${VURO_FONT_FILES} ${VURO_STAGE}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy ${VURO_LICENCE_FILES} ${VURO_STAGE}/licences
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/dist/copyright ${VURO_STAGE}/licences/vurorudeva.txt
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip
          ${CMAKE_COMMAND} -E tar cf ${VURO_ZIP} --format=zip ${VURO_ZIP_NAME}
  DEPENDS vurorudeva vurorudeva-replay dist/windows/README.txt ${VURO_DATA_FILES} ${VURO_FONT_FILES}
          ${VURO_LICENCE_FILES} dist/copyright)
add_custom_target(vuro_windows_zip ALL DEPENDS ${VURO_ZIP})
