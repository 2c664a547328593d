# The rooms of src/rooms.txt as libraries: quivo_<room> holds the room's
# sources and links the rooms its line names; quivo_core is every room
# together. Each source is in the library of its folder alone. The entry
# point (cli/main.cpp) and the curses backend (platform/terminal.cpp) stay
# out, so that the tests link without a terminal. The program's build and
# the fuzz build both call this.
function(quivo_stanze versione)
  set(src ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src}/rooms.txt)
  file(STRINGS ${src}/rooms.txt righe REGEX "^[a-z]")
  set(stanze)
  foreach(riga IN LISTS righe)
    string(REGEX MATCHALL "[^ \t]+" parole "${riga}")
    list(POP_FRONT parole stanza)
    file(GLOB sorgenti CONFIGURE_DEPENDS ${src}/${stanza}/*.cpp)
    list(FILTER sorgenti EXCLUDE REGEX "/(cli/main|platform/terminal)\\.cpp$")
    add_library(quivo_${stanza} STATIC ${sorgenti})
    target_include_directories(quivo_${stanza} PUBLIC ${src})
    # The one version number: the title band, --version, the package, ADIF.
    target_compile_definitions(quivo_${stanza} PUBLIC QUIVO_VERSION="${versione}")
    # A header of a room (room/file) links the whole room.
    list(TRANSFORM parole REPLACE "/.*" "")
    list(REMOVE_DUPLICATES parole)
    foreach(usata IN LISTS parole)
      if(NOT usata IN_LIST stanze)
        message(FATAL_ERROR "src/rooms.txt: ${stanza} uses ${usata}, which is not a room above it")
      endif()
      target_link_libraries(quivo_${stanza} PUBLIC quivo_${usata})
    endforeach()
    list(APPEND stanze ${stanza})
  endforeach()
  # The backups' tar.gz and checksums: the one room that needs them.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(QUIVO_LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
  pkg_check_modules(QUIVO_NETTLE REQUIRED IMPORTED_TARGET nettle)
  target_link_libraries(quivo_backup PRIVATE PkgConfig::QUIVO_LIBARCHIVE PkgConfig::QUIVO_NETTLE)
  list(TRANSFORM stanze PREPEND quivo_)
  add_library(quivo_core INTERFACE)
  target_link_libraries(quivo_core INTERFACE ${stanze})
endfunction()
