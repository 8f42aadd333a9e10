# The Duktape script engine, compiled from the packaged amalgamation with our
# configuration (DuktapeConfig.in spliced into the packaged duk_config.h) as a
# private C library of the platform layer. Our warning flags do not apply to it;
# the sanitizer and fuzzing flags do.
find_path(DUKTAPE_SOURCE_DIR duktape.c PATHS /usr/share/duktape NO_DEFAULT_PATH REQUIRED)
set(duktape_overrides ${CMAKE_CURRENT_LIST_DIR}/DuktapeConfig.in)
set(duktape_build ${CMAKE_BINARY_DIR}/duktape)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${duktape_overrides}
             ${DUKTAPE_SOURCE_DIR}/duk_config.h)

set(duktape_marker "/* __OVERRIDE_DEFINES__ */")
file(READ ${DUKTAPE_SOURCE_DIR}/duk_config.h duktape_config)
string(FIND "${duktape_config}" "${duktape_marker}" marker_at)
if(marker_at EQUAL -1)
  message(FATAL_ERROR "${DUKTAPE_SOURCE_DIR}/duk_config.h has no ${duktape_marker} marker")
endif()
file(READ ${duktape_overrides} overrides)
string(REPLACE "${duktape_marker}" "${overrides}" duktape_config "${duktape_config}")
# Written through a copy so that an unchanged configuration keeps its time
# stamp and does not rebuild the engine.
file(WRITE ${duktape_build}/duk_config.h.new "${duktape_config}")
configure_file(${duktape_build}/duk_config.h.new ${duktape_build}/duk_config.h COPYONLY)
# duktape.c includes "duktape.h" and that "duk_config.h" from its own folder
# first: both are copied beside our configuration.
configure_file(${DUKTAPE_SOURCE_DIR}/duktape.c ${duktape_build}/duktape.c COPYONLY)
configure_file(${DUKTAPE_SOURCE_DIR}/duktape.h ${duktape_build}/duktape.h COPYONLY)

add_library(vorn2_duktape STATIC ${duktape_build}/duktape.c)
target_include_directories(vorn2_duktape SYSTEM PUBLIC ${duktape_build})
target_link_libraries(vorn2_duktape PRIVATE m)
