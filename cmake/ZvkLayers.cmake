# Layers enforced by the build. Every library exposes its headers through a tree of its
# own under build/include/<target>/, holding links to the headers as "<prefix>/<path>"
# (core/logbook.h, core/windows/forms.h). A library compiles against its own tree and the
# trees of the libraries it links, and nothing else: an include of a layer above (a core
# logic file including a window header, core including exchange) does not compile.
#
# zvk_expose_headers(TARGET PREFIX HEADERS...): headers are paths below the current
# source folder; a header in a subfolder keeps it (windows/x.h -> PREFIX/windows/x.h).
function(zvk_expose_headers target prefix)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  foreach(header ${ARGN})
    get_filename_component(header ${header} ABSOLUTE)
    if(NOT header MATCHES "\\.h$")
      continue()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${header})
    set(link ${root}/${prefix}/${rel})
    get_filename_component(dir ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${header} ${link} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
endfunction()
