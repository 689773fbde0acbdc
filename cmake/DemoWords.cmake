# The demo's lettered pictures in each language: the words of one language
# read from a "NAME = text" file, and the size at which a word fits its board.
# Used by demo/menupages and demo/remaster.

# Reads <file>: each NAME becomes a variable of the caller holding its text
# (written as the composer reads it: "\n" breaks the line, \" is a quote),
# and WORD_NAMES lists the names in file order. When the caller already has
# WORD_NAMES (the first language's), the file must name the same words in the
# same order, so that no picture keeps a word of the language before.
function(demo_read_words file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} content)
  string(FIND "${content}" ";" semicolon)
  if(NOT semicolon EQUAL -1)
    message(FATAL_ERROR "${file}: a text holds a ';', which the build cannot carry")
  endif()
  string(REPLACE "\n" ";" lines "${content}")
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    if(NOT line MATCHES "^([A-Z0-9_]+)[ \t]*=[ \t]*(.*)$")
      message(FATAL_ERROR "${file}: not a NAME = text line: ${line}")
    endif()
    list(APPEND names ${CMAKE_MATCH_1})
    set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}" PARENT_SCOPE)
  endforeach()
  if(DEFINED WORD_NAMES AND NOT names STREQUAL WORD_NAMES)
    message(FATAL_ERROR "${file}: names other words than the first language's, or in another order")
  endif()
  set(WORD_NAMES ${names} PARENT_SCOPE)
endfunction()

# The lettering of the word in the variable NAME on a board: NAME_SIZE, the
# largest whole size up to <largest> at which its widest line stays within
# <room> pixels and all its lines within <height> pixels, and NAME_TOP, the
# top of its first line so that the lines stay centred on <middle>. The demo
# font's letters are 6 font pixels apart and its blank 4, its lines 10 high;
# a letter is counted as one however many bytes it takes (the font holds
# Latin-1 only, so an accented letter is a lead byte C2 or C3 and one more).
function(demo_fit_word name room height largest middle)
  string(REPLACE "\\n" ";" lines "${${name}}")
  list(LENGTH lines count)
  string(ASCII 194 lead_c2)
  string(ASCII 195 lead_c3)
  set(widest 0)
  foreach(line IN LISTS lines)
    string(REPLACE "${lead_c2}" "" bare "${line}")
    string(REPLACE "${lead_c3}" "" bare "${bare}")
    string(REPLACE "\\\"" "\"" bare "${bare}")
    string(LENGTH "${bare}" letters)
    string(REPLACE " " "" solid "${bare}")
    string(LENGTH "${solid}" filled)
    math(EXPR units "6 * ${filled} + 4 * (${letters} - ${filled}) - 1")
    if(units GREATER widest)
      set(widest ${units})
    endif()
  endforeach()
  if(widest LESS 1)
    message(FATAL_ERROR "${name} is empty")
  endif()
  math(EXPR size "${room} / ${widest}")
  math(EXPR tall "${height} / (10 * ${count})")
  if(tall LESS size)
    set(size ${tall})
  endif()
  if(size GREATER largest)
    set(size ${largest})
  elseif(size LESS 1)
    message(FATAL_ERROR "${name} (\"${${name}}\") is too long for its board of ${room} x ${height} pixels")
  endif()
  math(EXPR top "${middle} - 5 * ${size} * ${count}")
  set(${name}_SIZE ${size} PARENT_SCOPE)
  set(${name}_TOP ${top} PARENT_SCOPE)
endfunction()
