# The AVCodecID identifiers as texts, generated at build time from the
# installed libavcodec/codec_id.h: each entry becomes
#   {AV_CODEC_ID_X, "AV_CODEC_ID_X"},
# so the compiler supplies the values and the table always matches the
# headers we build against. The FIRST_* range markers share their value
# with a real codec and are left out, so that value names the codec.
#
# Included from the top-level CMakeLists.txt; the same file runs in script
# mode (cmake -P) to do the generating.

if(CMAKE_SCRIPT_MODE_FILE)
  file(STRINGS "${HEADER}" lines REGEX "^[ \t]*AV_CODEC_ID_[A-Z0-9_]+[ \t]*[,=]")
  set(table "// Generated from ${HEADER}; do not edit.\n")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*(AV_CODEC_ID_[A-Z0-9_]+)[ \t]*[,=]")
      continue()
    endif()
    set(id "${CMAKE_MATCH_1}")
    if(NOT id MATCHES "^AV_CODEC_ID_FIRST_")
      string(APPEND table "{${id}, \"${id}\"},\n")
    endif()
  endforeach()
  file(WRITE "${OUTPUT}.tmp" "${table}")
  file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUTPUT}.tmp")
  return()
endif()

find_file(MORVEL_CODEC_ID_HEADER libavcodec/codec_id.h HINTS ${FFMPEG_INCLUDE_DIRS} REQUIRED)
set(MORVEL_CODEC_ID_TABLE ${PROJECT_BINARY_DIR}/generated/codec_id_names.inc)
add_custom_command(
  OUTPUT ${MORVEL_CODEC_ID_TABLE}
  COMMAND ${CMAKE_COMMAND} -DHEADER=${MORVEL_CODEC_ID_HEADER} -DOUTPUT=${MORVEL_CODEC_ID_TABLE}
          -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${MORVEL_CODEC_ID_HEADER} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Generating the AVCodecID name table"
  VERBATIM)
target_sources(morvel_core PRIVATE ${MORVEL_CODEC_ID_TABLE})
