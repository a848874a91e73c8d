# The package version, 1.44+git<YYYYMMDD>.<hash>: the release of the top
# CMakeLists.txt, the committer date in UTC and the first 7 digits of the
# commit's hash, so the same commit always gives the same version and each
# later commit sorts after it. Run at every build (cmake -P) so a new commit
# is seen without configuring again; a file is rewritten only when its text
# changes, so nothing rebuilds otherwise.
#
# In:  SOURCE_DIR, RELEASE, OUTPUT_DIR, MAN_PAGE (the page with
#      @ZORB_VERSION@ in it).
# Out: OUTPUT_DIR/Version.cpp, OUTPUT_DIR/zorb.1, OUTPUT_DIR/package-version.
#
# Without git, a tree made by git archive carries the commit in
# cmake/git-commit (export-subst); any other tree gets the bare release.
cmake_minimum_required(VERSION 3.22)

set(commit "")
find_program(GIT git)
if(GIT)
  # Only the tree's own history: a tarball unpacked inside some other
  # repository must not take that one's commit.
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
  file(REAL_PATH ${SOURCE_DIR} source)
  if(status EQUAL 0)
    file(REAL_PATH ${top} top)
  endif()
  if(status EQUAL 0 AND top STREQUAL source)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} log -1 --format=%ct\ %H HEAD
                    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0)
      set(commit "")
    endif()
  endif()
endif()
if(NOT commit MATCHES "^[0-9]+ [0-9a-f]+$" AND EXISTS ${SOURCE_DIR}/cmake/git-commit)
  file(STRINGS ${SOURCE_DIR}/cmake/git-commit commit LIMIT_COUNT 1)
endif()

if(commit MATCHES "^([0-9]+) ([0-9a-f]+)$")
  set(seconds ${CMAKE_MATCH_1})
  string(SUBSTRING ${CMAKE_MATCH_2} 0 7 hash)
  # Seconds since 1970 to the civil date in UTC (days to year, month, day
  # in the proleptic Gregorian calendar, eras of 400 years from 1 March 0).
  math(EXPR z "${seconds} / 86400 + 719468")
  math(EXPR era "${z} / 146097")
  math(EXPR doe "${z} - ${era} * 146097")
  math(EXPR yoe "(${doe} - ${doe} / 1460 + ${doe} / 36524 - ${doe} / 146096) / 365")
  math(EXPR doy "${doe} - (365 * ${yoe} + ${yoe} / 4 - ${yoe} / 100)")
  math(EXPR mp "(5 * ${doy} + 2) / 153")
  math(EXPR day "${doy} - (153 * ${mp} + 2) / 5 + 1")
  if(mp LESS 10)
    math(EXPR month "${mp} + 3")
  else()
    math(EXPR month "${mp} - 9")
  endif()
  math(EXPR year "${yoe} + ${era} * 400")
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} + 1")
  endif()
  math(EXPR date "${year} * 10000 + ${month} * 100 + ${day}")
  set(version "${RELEASE}+git${date}.${hash}")
else()
  set(version "${RELEASE}")
endif()

function(write_if_changed path text)
  set(old "")
  if(EXISTS ${path})
    file(READ ${path} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${path} "${text}")
  endif()
endfunction()

write_if_changed(${OUTPUT_DIR}/Version.cpp
"// Written by the build from the commit (cmake/Version.cmake).
#include \"base/PackageVersion.hpp\"

const char* zorb::packageVersion() { return \"${version}\"; }
")
write_if_changed(${OUTPUT_DIR}/package-version "${version}\n")
file(READ ${MAN_PAGE} page)
string(REPLACE "@ZORB_VERSION@" "${version}" page "${page}")
write_if_changed(${OUTPUT_DIR}/zorb.1 "${page}")
