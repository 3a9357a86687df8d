# Precompiled headers and unity builds for the libraries. Precompiled
# headers for the libraries that use Qt: its headers are most of
# what such a file costs to compile. Two sets, each compiled once: Qt Core for
# the libraries that use Qt without widgets, Qt Widgets for those with. A
# library takes the set its own links call for, so a library without widgets
# never sees a widget header. A header the compiler cannot use is an error
# (-Winvalid-pch with -Werror), never a silent slow build.
#
# GCC 12 with a precompiled header warns falsely (-Warray-bounds inside
# std::string's move) on `std::string("literal") + text`: write such a string
# with append() instead.

add_library(virelo_qt_core_headers STATIC cmake/precompiled/precompiled_host.cpp)
target_link_libraries(virelo_qt_core_headers PRIVATE Qt6::Core)
target_precompile_headers(virelo_qt_core_headers PRIVATE cmake/precompiled/qt_core_headers.h)

add_library(virelo_qt_widgets_headers STATIC cmake/precompiled/precompiled_host.cpp)
target_link_libraries(virelo_qt_widgets_headers PRIVATE Qt6::Widgets)
target_precompile_headers(virelo_qt_widgets_headers PRIVATE cmake/precompiled/qt_widgets_headers.h)

# Sets VARIABLE to the Qt libraries whose usage TARGET takes, through the
# project's libraries it links (what reaches its compile flags).
function(virelo_qt_links_of target variable)
  set(found "")
  set(pending "")
  get_target_property(direct ${target} LINK_LIBRARIES)
  if(direct)
    list(APPEND pending ${direct})
  endif()
  set(seen "")
  while(pending)
    list(POP_FRONT pending library)
    if(library IN_LIST seen OR library MATCHES "^\\$<LINK_ONLY:")
      continue()
    endif()
    list(APPEND seen ${library})
    if(library MATCHES "^Qt6::")
      list(APPEND found ${library})
    elseif(TARGET ${library})
      get_target_property(imported ${library} IMPORTED)
      if(NOT imported)
        get_target_property(further ${library} INTERFACE_LINK_LIBRARIES)
        if(further)
          list(APPEND pending ${further})
        endif()
      endif()
    endif()
  endwhile()
  set(${variable} ${found} PARENT_SCOPE)
endfunction()

# Compiles each static or object library under DIRECTORY four files to a
# unit, so that what the files share (the inline functions of Qt and of the
# standard library) is made once per unit: names in a file's anonymous
# namespace must differ from those of its library's other files. A library
# that uses Qt also gets the precompiled set it calls for. Libraries with
# compile options of their own are left alone: the shared set is built
# without those options.
function(virelo_speed_up_library_builds directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(everyones_options DIRECTORY ${directory} PROPERTY COMPILE_OPTIONS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(NOT type MATCHES "^(STATIC|OBJECT)_LIBRARY$" OR NOT "${options}" STREQUAL "${everyones_options}")
      continue()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 4)
    virelo_qt_links_of(${target} qt)
    if("Qt6::Widgets" IN_LIST qt)
      target_precompile_headers(${target} REUSE_FROM virelo_qt_widgets_headers)
    elseif(qt)
      target_precompile_headers(${target} REUSE_FROM virelo_qt_core_headers)
    endif()
  endforeach()
endfunction()
