# The program folder's movies and light scripts, compiled from our Haxe
# source, and the Ruffle player that plays the movies in today's browsers.
# The sources are grouped by target; each target's class path names exactly
# the folders it uses, so a Flash-only class never reaches a JavaScript one.
#
#   movies/shared/   code every target uses, package rivu: the chat file
#                    reader (Design), the sessions (ChatSession, DeskSession),
#                    the protocol (Protocol, Server)
#   movies/flash/    Flash-only code, package rivu too: drawing helpers and
#                    the embedded fonts
#   movies/chat/     the visitor's chat window (flash)   -> program/swf/chat.swf
#   movies/light/    the light chat: the chat window for any browser,
#                    compiled to JavaScript      -> program/lightchat/rivuchat.js
#   movies/console/  the operator console (flash)       -> program/swf/admin.swf
#   movies/desk/     the light desk: the operator's desk for any browser,
#                    compiled to JavaScript      -> program/lightchat/rivudesk.js
#   movies/tests/    tests of the shared code on Haxe's interpreter (tests/e2e/tests.cmake)
#   movies/ruffle/   the pinned Ruffle package  -> program/ruffle/
#
# The copies into the program folder run on every build after
# 'programfolder', which lays resources/program/ over that folder first.

find_program(RIVU_HAXE haxe REQUIRED)
find_program(RIVU_NPM npm REQUIRED)

set(RIVU_MOVIES_SRC ${CMAKE_CURRENT_LIST_DIR})
set(RIVU_MOVIES_OUT ${CMAKE_BINARY_DIR}/movies)

# rivu_haxe(OUTPUT FOLDERS folder... ARGS arg... [THEN command...] [DEPENDS file...] COMMENT text):
# runs Haxe with movies/<folder> on the class path for each folder named, in
# that order, then the command after THEN; OUTPUT is made again when a source
# in those folders (or a file after DEPENDS) changes.
function(rivu_haxe output)
    cmake_parse_arguments(PARSE_ARGV 1 haxe "" "COMMENT" "FOLDERS;ARGS;THEN;DEPENDS")
    set(paths)
    set(sources)
    foreach(folder IN LISTS haxe_FOLDERS)
        list(APPEND paths -cp ${RIVU_MOVIES_SRC}/${folder})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${RIVU_MOVIES_SRC}/${folder}/*.hx)
        list(APPEND sources ${found})
    endforeach()
    set(then)
    if(haxe_THEN)
        set(then COMMAND ${haxe_THEN})
    endif()
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${RIVU_MOVIES_OUT}
        COMMAND ${RIVU_HAXE} ${paths} ${haxe_ARGS}
        ${then}
        DEPENDS ${sources} ${haxe_DEPENDS}
        COMMENT "${haxe_COMMENT}"
        VERBATIM)
endfunction()

# The two movies (flash target, AVM2).
rivu_haxe(${RIVU_MOVIES_OUT}/chat.swf FOLDERS shared flash chat
    ARGS -main ChatMovie -swf ${RIVU_MOVIES_OUT}/chat.swf -swf-version 11 -swf-header 400:316:30:FFFFFF -D no-traces
    COMMENT "Compiling the movie chat.swf")
rivu_haxe(${RIVU_MOVIES_OUT}/admin.swf FOLDERS shared flash console
    ARGS -main AdminConsole -swf ${RIVU_MOVIES_OUT}/admin.swf -swf-version 11 -swf-header 550:400:30:E4E6EA -D no-traces
    COMMENT "Compiling the movie admin.swf")

# The light chat: the same reader and conversation code as the chat movie,
# compiled by Haxe's JavaScript target; its own text stays ASCII, so a page
# may load it in any encoding.
rivu_haxe(${RIVU_MOVIES_OUT}/rivuchat.js FOLDERS shared light
    ARGS -main LightChat -js ${RIVU_MOVIES_OUT}/rivuchat.js -D js-es=6 -dce full -D no-traces
    COMMENT "Compiling the light chat rivuchat.js")

# The light desk: the operator's desk drawn by the browser, on the same
# session code as the console movie; its text stays ASCII too (checked here).
rivu_haxe(${RIVU_MOVIES_OUT}/rivudesk.js FOLDERS shared desk
    ARGS -main LightDesk -js ${RIVU_MOVIES_OUT}/rivudesk.js -D js-es=6 -dce full -D no-traces
    THEN ${CMAKE_COMMAND} -DFILE=${RIVU_MOVIES_OUT}/rivudesk.js -P ${RIVU_MOVIES_SRC}/ascii.cmake
    DEPENDS ${RIVU_MOVIES_SRC}/ascii.cmake
    COMMENT "Compiling the light desk rivudesk.js")

# Ruffle from the npm registry at the version pinned by the lock file,
# installed in the build folder and staged without its source maps.
set(RIVU_RUFFLE_NPM ${CMAKE_BINARY_DIR}/npm/ruffle)
add_custom_command(
    OUTPUT ${RIVU_RUFFLE_NPM}/staged.stamp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${RIVU_RUFFLE_NPM}
    COMMAND ${CMAKE_COMMAND} -E copy ${RIVU_MOVIES_SRC}/ruffle/package.json ${RIVU_MOVIES_SRC}/ruffle/package-lock.json ${RIVU_RUFFLE_NPM}
    COMMAND ${RIVU_NPM} ci --prefix ${RIVU_RUFFLE_NPM} --no-audit --no-fund --ignore-scripts --loglevel=error
    COMMAND ${CMAKE_COMMAND} -DFROM=${RIVU_RUFFLE_NPM}/node_modules/@ruffle-rs/ruffle -DTO=${RIVU_RUFFLE_NPM}/stage
            -P ${RIVU_MOVIES_SRC}/ruffle/stage.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${RIVU_RUFFLE_NPM}/staged.stamp
    DEPENDS ${RIVU_MOVIES_SRC}/ruffle/package.json ${RIVU_MOVIES_SRC}/ruffle/package-lock.json
            ${RIVU_MOVIES_SRC}/ruffle/stage.cmake
    COMMENT "Installing Ruffle"
    VERBATIM)

add_custom_target(movies ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${RIVU_PROGRAM_DIR}/swf
    COMMAND ${CMAKE_COMMAND} -E copy ${RIVU_MOVIES_OUT}/chat.swf ${RIVU_MOVIES_OUT}/admin.swf ${RIVU_PROGRAM_DIR}/swf
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${RIVU_RUFFLE_NPM}/stage ${RIVU_PROGRAM_DIR}/ruffle
    COMMAND ${CMAKE_COMMAND} -E make_directory ${RIVU_PROGRAM_DIR}/lightchat
    COMMAND ${CMAKE_COMMAND} -E copy ${RIVU_MOVIES_OUT}/rivuchat.js ${RIVU_MOVIES_OUT}/rivudesk.js
            ${RIVU_PROGRAM_DIR}/lightchat
    DEPENDS ${RIVU_MOVIES_OUT}/chat.swf ${RIVU_MOVIES_OUT}/admin.swf ${RIVU_RUFFLE_NPM}/staged.stamp
            ${RIVU_MOVIES_OUT}/rivuchat.js ${RIVU_MOVIES_OUT}/rivudesk.js
    COMMENT "Putting the movies and Ruffle into the program folder"
    VERBATIM)
add_dependencies(movies programfolder)
if(TARGET rivuvivo)
    add_dependencies(rivuvivo movies)
endif()
