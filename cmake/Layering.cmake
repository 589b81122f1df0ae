# The layering rule of the libraries:
#   platform_* < foundation < records libraries (<subsystem>_records) < feature libraries < shell, app.
# A feature library (one folder per subsystem) never links another feature
# library, directly or through what it links; a records library never links a
# feature library (it may link another records library). Screens of another
# subsystem are opened through the screen routes of foundation
# (foundation/routes/ScreenRoutes.h); records that several subsystems share live in
# <subsystem>/records/.

set(LUNAVY_FEATURES circles chat friends profile impressions news home)

# lunavy_layering_errors(<out> <library>...): checks the given libraries, whose
# direct dependencies are in the variables LUNAVY_DEPS_<library>, and sets
# <out> to the list of faults found (empty when the layering holds).
function(lunavy_layering_errors out)
  set(errors "")
  foreach(library ${ARGN})
    list(FIND LUNAVY_FEATURES ${library} feature_index)
    if(feature_index GREATER -1)
      set(kind "feature")
    elseif(library MATCHES "_records$")
      set(kind "records")
    else()
      continue()
    endif()
    # Everything the library links, breadth first, with the path it came by.
    set(queue ${LUNAVY_DEPS_${library}})
    set(seen "")
    set(paths "")
    foreach(dep ${queue})
      set(path_${dep} "${library} -> ${dep}")
      list(APPEND paths path_${dep})
    endforeach()
    while(queue)
      list(POP_FRONT queue dep)
      if(dep IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${dep})
      list(FIND LUNAVY_FEATURES ${dep} dep_feature)
      if(dep_feature GREATER -1 AND NOT dep STREQUAL library)
        string(CONCAT error
          "the ${kind} library '${library}' links the feature library '${dep}' (${path_${dep}}). "
          "Feature libraries never link each other and records libraries link no feature: "
          "open the other subsystem's screens through the screen routes (foundation/routes/ScreenRoutes.h, "
          "filled by that subsystem's register...Routes()), and move records both subsystems need "
          "into a records library (<subsystem>/records/, target <subsystem>_records), which any feature may link.")
        list(APPEND errors "${error}")
        continue()
      endif()
      foreach(next ${LUNAVY_DEPS_${dep}})
        if(NOT DEFINED path_${next})
          set(path_${next} "${path_${dep}} -> ${next}")
          list(APPEND paths path_${next})
        endif()
        list(APPEND queue ${next})
      endforeach()
    endwhile()
    foreach(path ${paths})
      unset(${path})
    endforeach()
  endforeach()
  set(${out} "${errors}" PARENT_SCOPE)
endfunction()

# lunavy_check_layering(<library>...): stops the configuration when the
# libraries (targets of this project) break the layering.
function(lunavy_check_layering)
  foreach(library ${ARGN})
    set(deps "")
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(linked ${library} ${property})
      if(linked)
        foreach(dep ${linked})
          if(TARGET ${dep} AND dep IN_LIST ARGN)
            list(APPEND deps ${dep})
          endif()
        endforeach()
      endif()
    endforeach()
    list(REMOVE_DUPLICATES deps)
    set(LUNAVY_DEPS_${library} ${deps})
  endforeach()
  lunavy_layering_errors(errors ${ARGN})
  if(errors)
    list(JOIN errors "\nLayering: " text)
    message(FATAL_ERROR "Layering: ${text}")
  endif()
endfunction()
