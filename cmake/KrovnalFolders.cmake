# krovnal_folder(NAME [USES folder...] [PACKAGES target...] [DEFINITIONS name...]): the static library krovnal_NAME
# built from the sources of Source/NAME, linked to the folders and external libraries it declares.
# scripts/check-includes holds each folder to its declaration: an include from a folder or of a
# library that is not declared fails the test command.
function(krovnal_folder name)
  cmake_parse_arguments(FOLDER "" "" "USES;PACKAGES;DEFINITIONS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  # A folder without sources yet (a layer to come) is a library of its declarations only.
  set(scope PUBLIC)
  if(sources)
    add_library(krovnal_${name} STATIC ${sources})
    if(KROVNAL_LTO)
      target_compile_options(krovnal_${name} PRIVATE -flto=auto -ffat-lto-objects)
    endif()
  else()
    add_library(krovnal_${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(krovnal_${name} ${scope} ${PROJECT_SOURCE_DIR}/Source)
  foreach(used ${FOLDER_USES})
    target_link_libraries(krovnal_${name} ${scope} krovnal_${used})
  endforeach()
  target_link_libraries(krovnal_${name} ${scope} ${FOLDER_PACKAGES})
  target_compile_definitions(krovnal_${name} ${scope} ${FOLDER_DEFINITIONS})
  # The slate, its records and their dispatch use one another; the linker goes round them more
  # than twice.
  if(sources)
    set_property(TARGET krovnal_${name} PROPERTY LINK_INTERFACE_MULTIPLICITY 3)
  endif()
endfunction()
