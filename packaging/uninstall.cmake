# `make uninstall`: removes the files that an install from the build
# directory BUILD puts under PREFIX (and $DESTDIR), then the program's own
# folders (those named quivo) that are left empty; nothing else. The list
# comes from installing once more into a scratch folder, so it is right
# whatever prefix the build directory was last installed to.
#   DESTDIR=... cmake -DBUILD=DIR -DPREFIX=DIR -P packaging/uninstall.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT EXISTS "${BUILD}/cmake_install.cmake")
  message(FATAL_ERROR "${BUILD} holds no build to uninstall: run make install first")
endif()
set(radice "$ENV{DESTDIR}${PREFIX}")
cmake_path(ABSOLUTE_PATH radice NORMALIZE)
string(REGEX REPLACE "/$" "" radice "${radice}")

string(RANDOM LENGTH 8 caso)
set(prova "${BUILD}/uninstall-${caso}")
cmake_path(ABSOLUTE_PATH prova NORMALIZE)
# The scratch install rewrites the manifest: the real install's is kept.
set(manifesto "${BUILD}/install_manifest.txt")
if(EXISTS "${manifesto}")
  file(READ "${manifesto}" manifesto_installato)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DESTDIR
    ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prova}"
  OUTPUT_QUIET RESULT_VARIABLE esito)
if(NOT esito EQUAL 0)
  file(REMOVE_RECURSE "${prova}")
  message(FATAL_ERROR "could not list what ${BUILD} installs")
endif()
file(GLOB_RECURSE file_installati LIST_DIRECTORIES false RELATIVE "${prova}" "${prova}/*")
file(GLOB_RECURSE cartelle LIST_DIRECTORIES true RELATIVE "${prova}" "${prova}/*")
file(REMOVE_RECURSE "${prova}")
if(DEFINED manifesto_installato)
  file(WRITE "${manifesto}" "${manifesto_installato}")
endif()

foreach(file IN LISTS file_installati)
  if(EXISTS "${radice}/${file}" OR IS_SYMLINK "${radice}/${file}")
    message(STATUS "Removing: ${radice}/${file}")
    file(REMOVE "${radice}/${file}")
  endif()
endforeach()
# The deepest folders first, so that share/doc/quivo goes before share/doc.
list(FILTER cartelle INCLUDE REGEX "(^|/)quivo$")
list(SORT cartelle ORDER DESCENDING)
foreach(cartella IN LISTS cartelle)
  if(IS_DIRECTORY "${radice}/${cartella}")
    file(GLOB contenuto LIST_DIRECTORIES true "${radice}/${cartella}/*" "${radice}/${cartella}/.*")
    if(NOT contenuto)
      message(STATUS "Removing: ${radice}/${cartella}/")
      file(REMOVE_RECURSE "${radice}/${cartella}")
    endif()
  endif()
endforeach()
