# Joins the chat server script's sources (src/, in the order src/parts.txt
# lists them) into the one file a site uploads:
#   cmake -DOUTPUT=<file> -P join.cmake
# The first source comes whole (the settings, so the file opens as before);
# each other one follows a blank line and a line naming it, without its
# "<?php" line. Nothing but the sources goes into the file, so the same
# sources always give the same bytes.
cmake_minimum_required(VERSION 3.22)
if(NOT OUTPUT)
    message(FATAL_ERROR "join.cmake: say where the script goes: cmake -DOUTPUT=<file> -P join.cmake")
endif()
set(sources ${CMAKE_CURRENT_LIST_DIR}/src)

file(STRINGS ${sources}/parts.txt lines)
set(names)
foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
        continue()
    endif()
    if(line IN_LIST names)
        message(FATAL_ERROR "join.cmake: src/parts.txt names ${line} twice")
    endif()
    list(APPEND names ${line})
endforeach()

# A source left out of the list would be left out of the script unnoticed.
file(GLOB present RELATIVE ${sources} ${sources}/*.php)
foreach(name IN LISTS present)
    if(NOT name IN_LIST names)
        message(FATAL_ERROR "join.cmake: src/${name} is not in src/parts.txt")
    endif()
endforeach()

set(joined "")
foreach(name IN LISTS names)
    if(NOT EXISTS ${sources}/${name})
        message(FATAL_ERROR "join.cmake: src/parts.txt names ${name}, which is not in src/")
    endif()
    file(READ ${sources}/${name} text)
    if(NOT text MATCHES "^<\\?php\n")
        message(FATAL_ERROR "join.cmake: src/${name} does not start with a line \"<?php\"")
    endif()
    if(text MATCHES "\\?>[ \t\r\n]*$")
        message(FATAL_ERROR "join.cmake: src/${name} ends with \"?>\"; whatever follows it would be sent")
    endif()
    if(NOT text MATCHES "\n$")
        string(APPEND text "\n")
    endif()
    if(joined STREQUAL "")
        set(joined "${text}")
    else()
        string(REGEX REPLACE "^<\\?php\n" "" text "${text}")
        string(APPEND joined "\n// src/${name}\n${text}")
    endif()
endforeach()
file(WRITE ${OUTPUT} "${joined}")
