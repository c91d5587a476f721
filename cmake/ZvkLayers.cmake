# Layers enforced by the build. Every library exposes its headers through a tree of its
# own under build/include/<target>/, holding links to the headers as "<prefix>/<path>"
# (core/logbook.h, core/windows/forms.h). A library compiles against its own tree and the
# trees of the libraries it links, and nothing else: an include of a layer above (a core
# logic file including a window header, core including exchange) does not compile.
#
# zvk_expose_headers(TARGET PREFIX HEADERS...): headers are paths below the current
# source folder; a header in a subfolder keeps it (windows/x.h -> PREFIX/windows/x.h).
function(zvk_expose_headers target prefix)
  zvk_expose_headers_from(${target} ${prefix} ${CMAKE_CURRENT_SOURCE_DIR} ${ARGN})
endfunction()

# The same with the folder the headers' paths start from given.
function(zvk_expose_headers_from target prefix base)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  foreach(header ${ARGN})
    get_filename_component(header ${header} ABSOLUTE BASE_DIR ${base})
    if(NOT header MATCHES "\\.h$")
      continue()
    endif()
    file(RELATIVE_PATH rel ${base} ${header})
    set(link ${root}/${prefix}/${rel})
    get_filename_component(dir ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${header} ${link} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
endfunction()

# A subsystem folder src/<sub> builds zvk_<sub> (logic) and zvk_<sub>_ui (windows). When
# its CMakeLists.txt did not expose their headers, they are exposed here as "<sub>/...".
function(zvk_expose_subsystem sub)
  foreach(target zvk_${sub} zvk_${sub}_ui)
    if(NOT TARGET ${target})
      continue()
    endif()
    get_target_property(exposed ${target} INTERFACE_INCLUDE_DIRECTORIES)
    if(exposed AND exposed MATCHES "include/${target}")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    zvk_expose_headers_from(${target} ${sub} ${dir} ${sources})
  endforeach()
endfunction()
