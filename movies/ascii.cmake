# cmake -DFILE=path -P ascii.cmake: fails when the file holds a byte outside
# ASCII. A script a page loads without a charset is read in the page's guessed
# encoding, so our scripts keep their own text ASCII and escape the rest.
file(READ ${FILE} bytes HEX)
# HEX gives two digits a byte, read pair by pair.
string(REGEX MATCHALL "[0-9a-f][0-9a-f]" pairs "${bytes}")
foreach(pair IN LISTS pairs)
    if(pair MATCHES "^[89a-f]")
        message(FATAL_ERROR "${FILE} holds a byte outside ASCII (0x${pair}); write it as an escape")
    endif()
endforeach()
