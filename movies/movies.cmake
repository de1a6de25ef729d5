# The program folder's two movies, compiled from our Haxe source (flash
# target, AVM2), and the Ruffle player that plays them in today's browsers.
#
#   movies/chat/     the visitor's chat window  -> program/swf/chat.swf
#   movies/admin/    the operator console       -> program/swf/admin.swf
#                    and the light desk: the operator's desk for any
#                    browser, compiled to JavaScript -> program/lightchat/rivudesk.js
#   movies/common/   code both movies share
#   movies/light/    the light chat: the chat window compiled a second time,
#                    to JavaScript      -> program/lightchat/rivuchat.js
#   movies/ruffle/   the pinned Ruffle package  -> program/ruffle/
#
# The copies into the program folder run on every build after
# 'programfolder', which lays resources/program/ over that folder first.

find_program(RIVU_HAXE haxe REQUIRED)
find_program(RIVU_NPM npm REQUIRED)

set(RIVU_MOVIES_SRC ${CMAKE_CURRENT_LIST_DIR})
set(RIVU_MOVIES_OUT ${CMAKE_BINARY_DIR}/movies)
file(GLOB RIVU_MOVIES_COMMON CONFIGURE_DEPENDS ${RIVU_MOVIES_SRC}/common/rivu/*.hx)

# rivu_movie(NAME MAIN WIDTH HEIGHT BGCOLOR): compiles movies/NAME/*.hx.
function(rivu_movie name main width height bg)
    file(GLOB sources CONFIGURE_DEPENDS ${RIVU_MOVIES_SRC}/${name}/*.hx)
    add_custom_command(
        OUTPUT ${RIVU_MOVIES_OUT}/${name}.swf
        COMMAND ${CMAKE_COMMAND} -E make_directory ${RIVU_MOVIES_OUT}
        COMMAND ${RIVU_HAXE} -cp ${RIVU_MOVIES_SRC}/common -cp ${RIVU_MOVIES_SRC}/${name}
                -main ${main} -swf ${RIVU_MOVIES_OUT}/${name}.swf
                -swf-version 11 -swf-header ${width}:${height}:30:${bg} -D no-traces
        DEPENDS ${sources} ${RIVU_MOVIES_COMMON}
        COMMENT "Compiling the movie ${name}.swf"
        VERBATIM)
endfunction()

rivu_movie(chat ChatMovie 400 316 FFFFFF)
rivu_movie(admin AdminConsole 550 400 E4E6EA)

# The light chat: the same reader and conversation code as the chat movie,
# compiled by Haxe's JavaScript target; its own text stays ASCII, so a page
# may load it in any encoding.
file(GLOB RIVU_LIGHT_SOURCES CONFIGURE_DEPENDS ${RIVU_MOVIES_SRC}/light/*.hx ${RIVU_MOVIES_SRC}/chat/*.hx)
add_custom_command(
    OUTPUT ${RIVU_MOVIES_OUT}/rivuchat.js
    COMMAND ${CMAKE_COMMAND} -E make_directory ${RIVU_MOVIES_OUT}
    COMMAND ${RIVU_HAXE} -cp ${RIVU_MOVIES_SRC}/common -cp ${RIVU_MOVIES_SRC}/chat -cp ${RIVU_MOVIES_SRC}/light
            -main LightChat -js ${RIVU_MOVIES_OUT}/rivuchat.js -D js-es=6 -dce full -D no-traces
    DEPENDS ${RIVU_LIGHT_SOURCES} ${RIVU_MOVIES_COMMON}
    COMMENT "Compiling the light chat rivuchat.js"
    VERBATIM)

# The light desk: the operator's desk drawn by the browser, on the same
# session code as the console movie; its text stays ASCII too (checked here).
file(GLOB RIVU_DESK_SOURCES CONFIGURE_DEPENDS ${RIVU_MOVIES_SRC}/admin/*.hx)
add_custom_command(
    OUTPUT ${RIVU_MOVIES_OUT}/rivudesk.js
    COMMAND ${CMAKE_COMMAND} -E make_directory ${RIVU_MOVIES_OUT}
    COMMAND ${RIVU_HAXE} -cp ${RIVU_MOVIES_SRC}/common -cp ${RIVU_MOVIES_SRC}/admin
            -main LightDesk -js ${RIVU_MOVIES_OUT}/rivudesk.js -D js-es=6 -dce full -D no-traces
    COMMAND ${CMAKE_COMMAND} -DFILE=${RIVU_MOVIES_OUT}/rivudesk.js -P ${RIVU_MOVIES_SRC}/ascii.cmake
    DEPENDS ${RIVU_DESK_SOURCES} ${RIVU_MOVIES_COMMON} ${RIVU_MOVIES_SRC}/ascii.cmake
    COMMENT "Compiling the light desk rivudesk.js"
    VERBATIM)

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
