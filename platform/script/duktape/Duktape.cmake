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
# Puts an addition just after, or just before, every place of an anchor.
function(duktape_insert_after anchor addition expected)
  duktape_patch("${anchor}" "${anchor}${addition}" ${expected})
  set(duktape_source "${duktape_source}" PARENT_SCOPE)
endfunction()
function(duktape_insert_before anchor addition expected)
  duktape_patch("${anchor}" "${addition}${anchor}" ${expected})
  set(duktape_source "${duktape_source}" PARENT_SCOPE)
endfunction()
# Puts a definition in place of a whole function: from the text that opens
# it, found once, to the first closing brace at the start of a line after.
function(duktape_replace_function opening definition)
  string(FIND "${duktape_source}" "${opening}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${DUKTAPE_SOURCE_DIR}/duktape.c: \"${opening}\" not found")
  endif()
  string(SUBSTRING "${duktape_source}" ${at} -1 rest)
  string(FIND "${rest}" "\n}\n" end)
  math(EXPR length "${end} + 3")
  string(SUBSTRING "${rest}" 0 ${length} packaged)
  duktape_patch("${packaged}" "${definition}" 1)
  set(duktape_source "${duktape_source}" PARENT_SCOPE)
endfunction()
# The regular expression matcher runs inside one bytecode instruction, up to a
# billion steps, so it also asks the time limit every 65536 steps; a pattern
# that backtracks without end then ends with the call instead of blocking the
# game for minutes.
duktape_patch("if (re_ctx->steps_count >= re_ctx->steps_limit) {"
              "if (re_ctx->steps_count >= re_ctx->steps_limit || ((re_ctx->steps_count & 0xFFFFU) == 0U && DUK_USE_EXEC_TIMEOUT_CHECK(re_ctx->thr->heap->heap_udata))) {"
              1)
# Searches of a text for another compare at every place they try, each
# comparison as long as the text searched for: one call may compare the
# product of both lengths. They count that work and stop at the time limit
# (VORN2_DUK_WORK_CHECK in DuktapeConfig.in): indexOf, lastIndexOf and
# includes count the places they pass too, replace and split compare at each.
duktape_insert_before("\tbpos = (duk_int_t) duk_heap_strcache_offset_char2byte(thr, h_this, (duk_uint32_t) cpos);"
                      "\tVORN2_DUK_WORK_CHECK(thr, DUK_HSTRING_GET_BYTELEN(h_this));\n"
                      1)
duktape_insert_before("if (duk_memcmp((const void *) p, (const void *) q_start, (size_t) q_blen) == 0) {"
                      "VORN2_DUK_WORK_CHECK(thr, q_blen);\n\t\t\t\t"
                      3)
# Changing the case of a character outside ASCII searches the case tables,
# microseconds a character: each counts as an index step.
duktape_insert_before("\t\t\tduk__case_transform_helper(thr, bw, (duk_codepoint_t) curr, prev, next, uppercase);"
                      "\t\t\tVORN2_DUK_STEP_CHECK(thr);\n"
                      1)
# The finalizer check walks the prototype chain only once a finalizer was set
# (vorn2_duk_finalizer_set in DuktapeConfig.in).
duktape_insert_after("\t\tDUK_HOBJECT_SET_HAVE_FINALIZER(h);\n"
                     "\t\tvorn2_duk_finalizer_set = 1;\n"
                     1)
duktape_insert_before("\tsanity = DUK_HOBJECT_PROTOTYPE_CHAIN_SANITY;\n\tdo {\n\t\tif (DUK_UNLIKELY(DUK_HOBJECT_HAS_HAVE_FINALIZER(obj))) {"
                      "\tif (DUK_LIKELY(!vorn2_duk_finalizer_set)) {\n\t\treturn 0;\n\t}\n"
                      1)
# Reaching a character of a long non-ASCII text scans to it from the nearest
# point known: each scan counts the characters it passes.
duktape_patch("duk_uint_fast32_t n) {\n\twhile (n > 0) {"
              "duk_uint_fast32_t n) {\n\t(void) VORN2_DUK_WORK(n);\n\twhile (n > 0) {"
              2)
# An allocation that fails retries after one collection, in the three retry
# loops (VORN2_DUK_ALLOC_FAIL_COLLECTIONS in DuktapeConfig.in).
duktape_patch("for (i = 0; i < DUK_HEAP_ALLOC_FAIL_MARKANDSWEEP_LIMIT; i++) {"
              "for (i = 0; i < VORN2_DUK_ALLOC_FAIL_COLLECTIONS; i++) {"
              3)
# Our hooks (DuktapeHooks.c.in) stand before the collection's marking, which
# puts an object it reaches too deep on their list instead of leaving it for a
# scan of the whole heap, marks from the list before each scan and after each
# object the scan finds, and lets the time limit be checked after it ran.
file(READ ${CMAKE_CURRENT_LIST_DIR}/DuktapeHooks.c.in duktape_hooks)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/DuktapeHooks.c.in)
duktape_insert_before("/* Mark any duk_heaphdr type.  Recursion tracking happens only here. */"
                      "${duktape_hooks}\n"
                      1)
duktape_insert_before("\t\tDUK_HEAP_SET_MARKANDSWEEP_RECLIMIT_REACHED(heap);\n\t\tDUK_HEAPHDR_SET_TEMPROOT(h);"
                      "\t\tif (vorn2__mark_later(h)) {\n\t\t\treturn;\n\t\t}\n"
                      1)
duktape_insert_before("\twhile (DUK_HEAP_HAS_MARKANDSWEEP_RECLIMIT_REACHED(heap)) {"
                      "\tvorn2__mark_pending(heap);\n"
                      1)
duktape_insert_after("\t\t\tduk__handle_temproot(heap, hdr);\n"
                     "\t\t\tvorn2__mark_pending(heap);\n"
                     2)
duktape_insert_after("\theap->creating_error = entry_creating_error; /* for nested error handling, see GH-2278 */"
                     "\n\t(void) vorn2__out_of_time(heap);"
                     1)
# Built-ins that walk a length run inside one instruction too, over up to
# 2^32-1 indices of an array-like object: the index searches, sort, splice,
# reverse, join, toLocaleString, the iterations, shift, unshift, concat and
# slice go through the four index accessors (get, put, delete, has), and
# JSON's array walk has its own loop. JSON.parse fills what it reads, arrays
# through the definition of an index (which the iterations' results, array
# literals and argument lists go through too) and objects with its own. Each
# index step asks the time limit (VORN2_DUK_STEP_CHECK in DuktapeConfig.in).
duktape_insert_before("obj_idx = duk_require_normalize_index(thr, obj_idx);\n\tduk_push_uarridx(thr, arr_idx);"
                      "VORN2_DUK_STEP_CHECK(thr);\n\t"
                      4)
duktape_patch("(void) duk_push_uint_to_hstring(thr, (duk_uint_t) i); /* -> [ ... key ] */"
              "VORN2_DUK_STEP_CHECK(thr);\n\t\t(void) duk_push_uint_to_hstring(thr, (duk_uint_t) i);"
              1)
duktape_insert_before("\tobj = duk_require_hobject(thr, obj_idx);\n\tDUK_ASSERT(obj != NULL);\n\n\tduk_hobject_define_property_internal_arridx(thr, obj, arr_idx, desc_flags);\n"
                      "\tVORN2_DUK_STEP_CHECK(thr);\n"
                      1)
duktape_insert_before("\t\tduk_xdef_prop_wec(thr, -3);\n\n\t\t/* [ ... obj ] */\n\n\t\tkey_count++;\n"
                      "\t\tVORN2_DUK_STEP_CHECK(thr);\n"
                      1)
# Walks over white space and digits copy, compare and allocate nothing, so
# the counts above never see them: the trims, the number parser (which
# trims first, then reads every digit, leading zeros too) and JSON's white
# space count every character they pass.
duktape_patch("scan_done:\n\t/* This may happen when forward and backward scanning disagree"
              "scan_done:\n\t(void) VORN2_DUK_WORK((duk_size_t) (q_start - p_start) + (duk_size_t) (p_end - q_end));\n\t/* This may happen when forward and backward scanning disagree"
              1)
duktape_patch("\th_str = duk_require_hstring(thr, -1);\n\tDUK_ASSERT(h_str != NULL);\n\tp = (const duk_uint8_t *) DUK_HSTRING_GET_DATA(h_str);"
              "\th_str = duk_require_hstring(thr, -1);\n\tDUK_ASSERT(h_str != NULL);\n\t(void) VORN2_DUK_WORK(DUK_HSTRING_GET_BYTELEN(h_str));\n\tp = (const duk_uint8_t *) DUK_HSTRING_GET_DATA(h_str);"
              1)
duktape_patch("\t\tp++;\n\t}\n\tjs_ctx->p = p;\n}"
              "\t\tp++;\n\t}\n\t(void) VORN2_DUK_WORK((duk_size_t) (p - js_ctx->p));\n\tjs_ctx->p = p;\n}"
              1)
# The source compiler reads a whole source inside the one instruction that
# evaluates it (eval, Function, a RegExp's pattern): every window of
# characters its reader decodes counts, and so does every token it parses,
# each as an index step, and past the time limit it throws.
duktape_insert_after("\tcp_end = lex_ctx->buffer + DUK_LEXER_BUFFER_SIZE;\n"
                     "\tVORN2_DUK_WORK_CHECK(lex_ctx->thr, (duk_size_t) (cp_end - cp));\n"
                     1)
duktape_patch("\t/* parse new token */\n\tduk_lexer_parse_js_input_element("
              "\t/* parse new token */\n\tVORN2_DUK_STEP_CHECK(thr);\n\tduk_lexer_parse_js_input_element("
              1)
# Property and name lookups walk prototype chains up to 10,000 objects long,
# and a name's lookup walks such a chain at every scope it passes: each
# object a walk passes counts as an index step.
duktape_patch("sanity-- == 0" "VORN2_DUK_CHAIN_STEP(sanity-- == 0)" 7)
duktape_patch("--sanity > 0" "VORN2_DUK_CHAIN_STEP(--sanity > 0)" 2)
# Enumeration: the sort of integer keys into order moves each key past all
# before it (a table filled in falling order costs the square of its size),
# a for-in checks every key left that it has not yet given whether it still
# exists (up a prototype chain each), and making an enumerator walks every
# object of the chain with its slots; each counts as it goes, and the sort
# and the walks throw past the limit.
duktape_insert_before("\t\tif (idx != idx_insert) {\n\t\t\tduk_memmove((void *) (keys + idx_insert + 1),"
                      "\t\tVORN2_DUK_WORK_CHECK(thr, (duk_size_t) (idx - idx_insert) + 1U);\n"
                      1)
duktape_insert_after("\t\t/* recheck that the property still exists */\n"
                     "\t\tVORN2_DUK_STEP_CHECK(thr);\n"
                     1)
duktape_insert_after("\t\t/* XXX: inheriting from proxy */\n"
                     "\t\tVORN2_DUK_WORK_CHECK(thr, VORN2_DUK_STEP_WORK + (duk_size_t) DUK_HOBJECT_GET_ASIZE(curr) + (duk_size_t) DUK_HOBJECT_GET_ENEXT(curr));\n"
                     1)
# Patterns: a class compares a character with each of its ranges, a back
# reference compares the whole text it captured, and a class that ignores
# case turns each range into ranges of canonical characters, up to 65,536
# code points a range: the matcher's steps and the compiler's characters do
# not show that work, so each counts it and throws past the limit.
duktape_insert_after("\t\t\tn = duk__bc_get_u32(re_ctx, &pc);\n\t\t\tc = duk__inp_get_cp(re_ctx, &sp);\n"
                     "\t\t\tVORN2_DUK_WORK_CHECK(re_ctx->thr, (duk_size_t) n * 64U);\n"
                     1)
duktape_insert_after("\t\t\tp = re_ctx->saved[idx];\n"
                     "\t\t\tVORN2_DUK_WORK_CHECK(re_ctx->thr, (duk_size_t) (re_ctx->saved[idx + 1] - p) * 16U);\n"
                     1)
duktape_insert_after("\tfor (i = r1 + 1; i <= r2;) {\n"
                     "\t\tVORN2_DUK_STEP_CHECK(re_ctx->thr);\n"
                     1)
# Property tables: a missed probe of a rehash or an insertion counts, and so
# does one of a lookup past the first few from the key's own slot (none of
# them can throw; VORN2_DUK_PROBE_MISSED in DuktapeConfig.in).
duktape_insert_after("\t\t\t\tDUK_DDD(DUK_DDDPRINT(\"rebuild miss %ld, step %ld\", (long) j, (long) step));\n"
                     "\t\t\t\t(void) VORN2_DUK_WORK(8U);\n"
                     1)
duktape_insert_after("\t\t\tDUK_DDD(DUK_DDDPRINT(\"duk__hobject_alloc_entry_checked() miss %ld\", (long) i));\n"
                     "\t\t\t(void) VORN2_DUK_WORK(8U);\n"
                     1)
duktape_insert_after("\t\t\t\tDUK_DDD(DUK_DDDPRINT(\"lookup miss i=%ld, t=%ld\", (long) i, (long) t));\n\t\t\t}\n"
                     "\t\t\tVORN2_DUK_PROBE_MISSED((i - DUK_HSTRING_GET_HASH(key)) & mask);\n"
                     1)
# Strings hash under a secret key of each heap (DuktapeHash.c.in), which
# takes the place of the heap's seed, drawn when the heap is made; a heap
# whose key cannot be drawn is not made.
file(READ ${CMAKE_CURRENT_LIST_DIR}/DuktapeHash.c.in duktape_hash)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/DuktapeHash.c.in)
duktape_replace_function("DUK_INTERNAL duk_uint32_t duk_heap_hashstring(duk_heap *heap, const duk_uint8_t *str, duk_size_t len) {\n\tduk_uint32_t hash;\n\tduk_size_t step;\n"
                         "${duktape_hash}")
duktape_patch("\tduk_uint32_t hash_seed;\n"
              "\tvorn2_duk_hash_key hash_key;\n"
              1)
duktape_patch("\tres->hash_seed = (duk_uint32_t) (duk_uintptr_t) res;\n#if !defined(DUK_USE_STRHASH_DENSE)\n\tres->hash_seed ^= 5381; /* Bernstein hash init value is normally 5381; XOR it in in case pointer low bits are 0 */\n#endif\n"
              "\tif (!vorn2_duk_draw_hash_key(&res->hash_key)) {\n\t\tgoto failed;\n\t}\n"
              1)
# Shortening an array scans what it drops (or, without an array part, every
# property twice), checking whether an object is frozen or sealed scans all
# its properties, and a buffer filled with a text of several bytes is filled
# byte by byte: each counts what it scans (the first two cannot throw).
duktape_insert_after("\t\tDUK_DDD(DUK_DDDPRINT(\"no array part, slow case\"));\n"
                     "\t\t(void) VORN2_DUK_WORK((duk_size_t) DUK_HOBJECT_GET_ENEXT(obj) * 32U);\n"
                     1)
duktape_insert_before("\t\twhile (i > new_len) {\n\t\t\ti--;\n\t\t\ttv = DUK_HOBJECT_A_GET_VALUE_PTR(thr->heap, obj, i);"
                      "\t\tif (i > new_len) {\n\t\t\t(void) VORN2_DUK_WORK((duk_size_t) (i - new_len) * sizeof(duk_tval));\n\t\t}\n"
                      1)
duktape_insert_after("\t/* all virtual properties are non-configurable and non-writable */\n"
                     "\t(void) VORN2_DUK_WORK(((duk_size_t) DUK_HOBJECT_GET_ENEXT(obj) + (duk_size_t) DUK_HOBJECT_GET_ASIZE(obj)) * 4U);\n"
                     1)
duktape_insert_after("\t} else if (fill_str_len > 1) {\n\t\tduk_size_t i, n, t;\n"
                     "\t\tVORN2_DUK_WORK_CHECK(thr, fill_length);\n"
                     1)
# The executor's + of two texts builds the result in a buffer of the heap and
# makes the text from there: a short result is built on the stack instead,
# which spares making and freeing that buffer, the dearer part of making a
# short text.
duktape_insert_before("\tbuf = (duk_uint8_t *) duk_push_fixed_buffer_nozero(thr, len);\n\tDUK_ASSERT(buf != NULL);\n\n\tduk_memcpy((void *) buf, (const void *) DUK_HSTRING_GET_DATA(h1), (size_t) len1);\n"
                      "\tif (len <= VORN2_DUK_SHORT_JOIN) {\n\t\tduk_uint8_t joined[VORN2_DUK_SHORT_JOIN];\n\t\tduk_memcpy((void *) joined, (const void *) DUK_HSTRING_GET_DATA(h1), (size_t) len1);\n\t\tduk_memcpy((void *) (joined + len1), (const void *) DUK_HSTRING_GET_DATA(h2), (size_t) len2);\n\t\t(void) duk_push_lstring(thr, (const char *) joined, len);\n\t\tduk_replace(thr, -3);\n\t\tduk_pop_unsafe(thr);\n\t\treturn;\n\t}\n"
                      1)
# The executor reads the clock every few hundred instructions instead of
# every 262,144: instructions whose work no count sees (a number converted,
# work bounded by a constant, or a loop no count has been put in) then hold a
# call past its limit by a few hundred of them at most.
duktape_patch("#define DUK_HTHREAD_INTCTR_DEFAULT (256L * 1024L)"
              "#define DUK_HTHREAD_INTCTR_DEFAULT VORN2_DUK_INSTRUCTIONS_PER_CHECK"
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
