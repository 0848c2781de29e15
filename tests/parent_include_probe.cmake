# Fails when a file under DIR includes a path that climbs with "..": a file names what it includes
# from its layer's root ("engine/world.h"), which the build lets only the layers that may see it
# find; "../engine/world.h" would reach past that. The build runs it over src/ before compiling.
# Usage: cmake -DDIR=src [-DEXPECT=fails] -P this
# EXPECT=fails (the probe of this check): DIR must hold such an include, and the check must say so.
file(GLOB_RECURSE files ${DIR}/*.h ${DIR}/*.cpp)
set(found)
foreach(f IN LISTS files)
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\.[/\\\\]")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH rel ${DIR} ${f})
    string(STRIP "${line}" line)
    list(APPEND found "${rel}: ${line}")
  endforeach()
endforeach()
if(EXPECT STREQUAL "fails")
  if(NOT found)
    message(FATAL_ERROR "an include that climbs with .. under ${DIR} was not found")
  endif()
  message(STATUS "rejected, as it must be: ${found}")
elseif(found)
  list(JOIN found "\n  " list)
  message(FATAL_ERROR "includes must not climb with \"..\"; name the header from its layer's "
                      "root (\"engine/world.h\"):\n  ${list}")
endif()
