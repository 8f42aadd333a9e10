# The Duktape script engine, compiled from the packaged amalgamation with our
# configuration (DuktapeConfig.in spliced into the packaged duk_config.h) as a
# private C library of the platform layer. Our warning flags do not apply to it;
# the sanitizer and fuzzing flags do.
find_path(DUKTAPE_SOURCE_DIR duktape.c PATHS /usr/share/duktape NO_DEFAULT_PATH REQUIRED)
set(duktape_overrides ${CMAKE_CURRENT_LIST_DIR}/DuktapeConfig.in)
set(duktape_build ${CMAKE_BINARY_DIR}/duktape)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${duktape_overrides}
             ${DUKTAPE_SOURCE_DIR}/duk_config.h ${DUKTAPE_SOURCE_DIR}/duktape.c)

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
# One change to the source: the regular expression matcher runs inside one
# bytecode instruction, up to a billion steps, so it also asks the time limit
# every 65536 steps; a pattern that backtracks without end then ends with the
# call instead of blocking the game for minutes.
file(READ ${DUKTAPE_SOURCE_DIR}/duktape.c duktape_source)
set(step_check "if (re_ctx->steps_count >= re_ctx->steps_limit) {")
string(FIND "${duktape_source}" "${step_check}" step_check_at)
if(step_check_at EQUAL -1)
  message(FATAL_ERROR "${DUKTAPE_SOURCE_DIR}/duktape.c: the regular expression step check was not found")
endif()
string(REPLACE "${step_check}"
       "if (re_ctx->steps_count >= re_ctx->steps_limit || ((re_ctx->steps_count & 0xFFFFU) == 0U && DUK_USE_EXEC_TIMEOUT_CHECK(re_ctx->thr->heap->heap_udata))) {"
       duktape_source "${duktape_source}")
# duktape.c includes "duktape.h" and that "duk_config.h" from its own folder
# first: both stand beside our configuration.
file(WRITE ${duktape_build}/duktape.c.new "${duktape_source}")
configure_file(${duktape_build}/duktape.c.new ${duktape_build}/duktape.c COPYONLY)
configure_file(${DUKTAPE_SOURCE_DIR}/duktape.h ${duktape_build}/duktape.h COPYONLY)

add_library(vorn2_duktape STATIC ${duktape_build}/duktape.c)
target_include_directories(vorn2_duktape SYSTEM PUBLIC ${duktape_build})
target_link_libraries(vorn2_duktape PRIVATE m)
# Duktape adds offset 0 to the null property table of an empty object, which
# the pointer-overflow check reports; every other check stays on.
if(VORN2_SANITIZE OR VORN2_FUZZ)
  target_compile_options(vorn2_duktape PRIVATE -fno-sanitize=pointer-overflow)
endif()
