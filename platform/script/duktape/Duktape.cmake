# The Duktape script engine, compiled from the packaged amalgamation with our
# configuration (DuktapeConfig.in spliced into the packaged duk_config.h) as a
# private C library of the platform layer. Our warning flags do not apply to it;
# the sanitizer and fuzzing flags do, and it is optimised in every build.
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
# Our changes to the source, each at a text that must be found as often as
# expected: a Duktape that moved one stops the configuration instead of
# quietly losing the change.
file(READ ${DUKTAPE_SOURCE_DIR}/duktape.c duktape_source)
function(duktape_patch anchor replacement expected)
  string(LENGTH "${anchor}" anchor_length)
  string(LENGTH "${duktape_source}" length_with)
  string(REPLACE "${anchor}" "" without "${duktape_source}")
  string(LENGTH "${without}" length_without)
  math(EXPR found "(${length_with} - ${length_without}) / ${anchor_length}")
  if(NOT found EQUAL expected)
    message(FATAL_ERROR "${DUKTAPE_SOURCE_DIR}/duktape.c: \"${anchor}\" found ${found} times, not ${expected}")
  endif()
  string(REPLACE "${anchor}" "${replacement}" patched "${duktape_source}")
  set(duktape_source "${patched}" PARENT_SCOPE)
endfunction()
# The regular expression matcher runs inside one bytecode instruction, up to a
# billion steps, so it also asks the time limit every 65536 steps; a pattern
# that backtracks without end then ends with the call instead of blocking the
# game for minutes.
duktape_patch("if (re_ctx->steps_count >= re_ctx->steps_limit) {"
              "if (re_ctx->steps_count >= re_ctx->steps_limit || ((re_ctx->steps_count & 0xFFFFU) == 0U && DUK_USE_EXEC_TIMEOUT_CHECK(re_ctx->thr->heap->heap_udata))) {"
              1)
# Built-ins that walk a length run inside one instruction too, over up to
# 2^32-1 indices of an array-like object: the index searches, sort, splice,
# reverse, join, toLocaleString, the iterations, shift, unshift, concat, slice
# and CBOR go through the four index accessors (get, put, delete, has), and
# JSON's array walk has its own loop. Each index step asks the time limit
# (VORN2_DUK_STEP_CHECK in DuktapeConfig.in).
duktape_patch("obj_idx = duk_require_normalize_index(thr, obj_idx);\n\tduk_push_uarridx(thr, arr_idx);"
              "VORN2_DUK_STEP_CHECK(thr);\n\tobj_idx = duk_require_normalize_index(thr, obj_idx);\n\tduk_push_uarridx(thr, arr_idx);"
              4)
duktape_patch("(void) duk_push_uint_to_hstring(thr, (duk_uint_t) i); /* -> [ ... key ] */"
              "VORN2_DUK_STEP_CHECK(thr);\n\t\t(void) duk_push_uint_to_hstring(thr, (duk_uint_t) i);"
              1)
# duktape.c includes "duktape.h" and that "duk_config.h" from its own folder
# first: both stand beside our configuration.
file(WRITE ${duktape_build}/duktape.c.new "${duktape_source}")
configure_file(${duktape_build}/duktape.c.new ${duktape_build}/duktape.c COPYONLY)
configure_file(${DUKTAPE_SOURCE_DIR}/duktape.h ${duktape_build}/duktape.h COPYONLY)

add_library(vorn2_duktape STATIC ${duktape_build}/duktape.c)
target_include_directories(vorn2_duktape SYSTEM PUBLIC ${duktape_build})
target_link_libraries(vorn2_duktape PRIVATE m)
# Unoptimised, one call from a built-in back into a script takes 100 KB of
# stack in the sanitizer build (15 KB with gcc), 40 times as much as
# optimised, and the recursion limits of DuktapeConfig.in would have to stop
# ordinary scripts (a tree walked through forEach 100 deep) to keep within
# the stack. Optimised alike in every build, its frames, and so the depth
# each limit takes, differ little between builds.
target_compile_options(vorn2_duktape PRIVATE -O2)
# Duktape adds offset 0 to the null property table of an empty object, which
# the pointer-overflow check reports; every other check stays on.
if(VORN2_SANITIZE OR VORN2_FUZZ)
  target_compile_options(vorn2_duktape PRIVATE -fno-sanitize=pointer-overflow)
endif()
