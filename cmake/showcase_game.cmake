# Builds the showcase game "Crystal Run" into a stand-alone folder with the
# engine's own Compiler (run mode 6), as a user does from the editor: a copy
# of the installation folder gets the game's project list
# (projects/showcase/showcase.mlv) as its current list and the window name "Crystal
# Run", the engine builds zelkoexe/ there, and that folder becomes OUT.
#
#   cmake -DROOT=build/zelko -DOUT=build/crystalrun -P cmake/showcase_game.cmake
if(NOT ROOT OR NOT OUT)
  message(FATAL_ERROR "usage: cmake -DROOT=INSTALLATION -DOUT=FOLDER -P showcase_game.cmake")
endif()
get_filename_component(OUT ${OUT} ABSOLUTE)
set(WORK ${OUT}-work)
file(REMOVE_RECURSE ${WORK} ${OUT})
file(GLOB entries LIST_DIRECTORIES true ${ROOT}/*)
file(MAKE_DIRECTORY ${WORK})
foreach(e ${entries})
  get_filename_component(n ${e} NAME)
  get_filename_component(e ${e} ABSOLUTE)
  if(NOT n MATCHES "^(zelkoexe|temp|runmode.ini)$" AND NOT e STREQUAL OUT AND NOT e STREQUAL WORK)
    file(COPY ${e} DESTINATION ${WORK})
  endif()
endforeach()
file(MAKE_DIRECTORY ${WORK}/temp ${WORK}/zelkoexe)
file(COPY_FILE ${WORK}/projects/showcase/showcase.mlv ${WORK}/data/multilev.ini)
# data/curpaths.ini of the copy: the engine's default paths, and on line 17
# the window name, which also names the built game's program.
set(defaults 3dshapes/default_.a3d bckgrnds/default_.g3d brains/default_.brn sprites/default_.pcx
  3dsfiles/default_.3ds elements/myele/default_.ele sprites/default_.pcx frames/default_.pcx
  images/default_.pcx projects/myprj/default.prj visuals/default_.v3d sounds/default_.wav
  sprites/default_.pcx - counters/default_.pcx grndmaps/default_.pcx - images/jeep002_.pcx
  images/jeep004_.pcx images/jeep005_.pcx images/jeep006_.pcx images/jeep001_.pcx images/jeep003_.pcx)
set(text "")
set(line 0)
foreach(d ${defaults})
  math(EXPR line "${line} + 1")
  if(line EQUAL 14)
    string(APPEND text "\r\n")
  elseif(line EQUAL 17)
    string(APPEND text "Crystal Run\r\n")
  else()
    string(APPEND text "${WORK}/${d}\r\n")
  endif()
endforeach()
file(WRITE ${WORK}/data/curpaths.ini "${text}")
file(WRITE ${WORK}/runmode.ini "${WORK}/projects/showcase/title.prj\r\n6\r\n0\r\n0\r\n0\r\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ZELKO_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
          ALSOFT_DRIVERS=null ./engine.dll
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE status
  ERROR_VARIABLE log)
if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/zelkoexe/Crystal-Run OR log MATCHES "brain ERROR")
  message(FATAL_ERROR "showcase_game: the Compiler did not build the game (status ${status}):\n${log}")
endif()
file(RENAME ${WORK}/zelkoexe ${OUT})
file(REMOVE_RECURSE ${WORK})
message(STATUS "Crystal Run built in ${OUT}: start ${OUT}/Crystal-Run")
