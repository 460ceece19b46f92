# The include order of the folders, checked in every build (the include_order target):
#
#   cmake -DROOT=SOURCE_DIR -P tools/include_order.cmake
#
# Each folder is one library and includes only itself and the folders below it, as the
# table below says; inside importer/, kxd's stages each include only the stages before
# them. No two files include each other, directly or round a circle. Unit tests
# (*_test.cpp) and the folders of tests and tools may include anything, but no circle.
# A file outside every folder of the table is refused too, so that a new folder gets
# its place in the order before it gets its first file.
#
# Prints one line when the order holds; otherwise every include against it and one
# circle, and fails.
cmake_minimum_required(VERSION 3.20)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=SOURCE_DIR -P tools/include_order.cmake")
endif()

# What each folder may include besides itself, bottom to top.
set(order_platform "")
set(order_gerber platform)
set(order_formats gerber platform)
set(order_screens platform)
set(order_plot gerber screens formats platform)
set(order_driver plot gerber screens formats platform)
set(order_translator gerber screens formats platform)
# kxd: reading the commands <- the image they make <- painting <- writing the flat file
# and the lists <- the program at importer's top.
set(importer_below gerber formats platform)
set(order_importer/reading ${importer_below})
set(order_importer/image importer/reading ${importer_below})
set(order_importer/painting importer/image importer/reading ${importer_below})
set(order_importer/writing importer/painting importer/image importer/reading ${importer_below})
set(order_importer importer/writing importer/painting importer/image importer/reading
    ${importer_below})
set(stages reading image painting writing)
# Folders whose files may include any folder.
set(free_folders tests tools)
# The shop's files that kxd reads and writes, on their way into formats/: they count as
# formats/ for the files that include them, and their own includes are not held to the
# order until they are there.
set(in_transit importer/ktx_shape_file importer/wheel_file)

# The folder of a file as the order knows it: importer's stages by their own name.
function(folder_of path result)
  string(REGEX MATCH "^[^/]+" top "${path}")
  if(top STREQUAL "importer")
    foreach(stage ${stages})
      if(path MATCHES "^importer/${stage}/")
        set(top "importer/${stage}")
      endif()
    endforeach()
  endif()
  string(REGEX REPLACE "\\.(h|cpp)$" "" stem "${path}")
  if(stem IN_LIST in_transit)
    set(top formats)
  endif()
  set(${result} "${top}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/*.h" "${ROOT}/*.cpp")
list(FILTER files EXCLUDE REGEX "^(build|\\.)")
list(FILTER files EXCLUDE REGEX "/build/")
list(SORT files)
list(LENGTH files fileCount)

set(problems "")
set(includeCount 0)
set(index 0)
foreach(file ${files})
  set(id_${file} ${index})
  math(EXPR index "${index} + 1")
endforeach()

foreach(file ${files})
  folder_of("${file}" folder)
  string(REGEX REPLACE "\\.(h|cpp)$" "" stem "${file}")
  get_filename_component(directory "${file}" DIRECTORY)
  set(free FALSE)
  if(file MATCHES "_test\\.cpp$" OR stem IN_LIST in_transit)
    set(free TRUE)
  endif()
  foreach(top ${free_folders})
    if(file MATCHES "^${top}/")
      set(free TRUE)
    endif()
  endforeach()
  if(NOT free AND NOT DEFINED order_${folder})
    list(APPEND problems "${file}: the folder ${folder} has no place in the include order (tools/include_order.cmake)")
    continue()
  endif()
  file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(edges "")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
    # Named from the top, as the project writes them, or beside the file.
    set(target "")
    if(EXISTS "${ROOT}/${included}")
      set(target "${included}")
    elseif(directory AND EXISTS "${ROOT}/${directory}/${included}")
      set(target "${directory}/${included}")
    endif()
    if("${target}" STREQUAL "" OR NOT DEFINED id_${target})
      continue()
    endif()
    math(EXPR includeCount "${includeCount} + 1")
    list(APPEND edges ${id_${target}})
    if(free)
      continue()
    endif()
    folder_of("${target}" targetFolder)
    if(NOT targetFolder STREQUAL folder AND NOT targetFolder IN_LIST order_${folder})
      list(APPEND problems "${file} includes ${target}: ${folder} may not use ${targetFolder}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES edges)
  set(edges_${id_${file}} ${edges})
endforeach()

# Circles: files that include none of the files left are taken away until none is left
# to take; what remains holds a circle.
set(left "")
math(EXPR last "${fileCount} - 1")
if(fileCount GREATER 0)
  foreach(n RANGE ${last})
    list(APPEND left ${n})
    set(remaining_${n} ${edges_${n}})
  endforeach()
endif()
set(taken TRUE)
while(taken)
  set(taken FALSE)
  set(still "")
  foreach(n ${left})
    set(open "")
    foreach(m ${remaining_${n}})
      if(NOT done_${m})
        list(APPEND open ${m})
      endif()
    endforeach()
    set(remaining_${n} ${open})
    if("${open}" STREQUAL "")
      set(done_${n} TRUE)
      set(taken TRUE)
    else()
      list(APPEND still ${n})
    endif()
  endforeach()
  set(left "${still}")
endwhile()
if(NOT "${left}" STREQUAL "")
  # Walk from one of them along includes among them until a file comes again.
  list(GET left 0 n)
  set(path "")
  while(NOT n IN_LIST path)
    list(APPEND path ${n})
    list(GET remaining_${n} 0 n)
  endwhile()
  list(FIND path ${n} start)
  list(SUBLIST path ${start} -1 circle)
  list(APPEND circle ${n})
  set(names "")
  foreach(m ${circle})
    list(GET files ${m} name)
    list(APPEND names "${name}")
  endforeach()
  string(REPLACE ";" " includes " shown "${names}")
  list(APPEND problems "a circle of includes: ${shown}")
endif()

if(NOT "${problems}" STREQUAL "")
  list(LENGTH problems problemCount)
  string(REPLACE ";" "\n  " shown "${problems}")
  message(FATAL_ERROR "include order: ${problemCount} against it:\n  ${shown}")
endif()
string(REPLACE ";" ", " transit "${in_transit}")
message("include order holds: ${fileCount} files, ${includeCount} includes of their own; "
        "platform <- gerber, screens, formats <- plot <- driver; translator; importer: "
        "reading <- image <- painting <- writing <- kxd (${transit} count as formats)")
