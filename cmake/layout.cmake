# Lays out the installation folder: the folders the default paths name, the
# authored data files and the demo projects. Generated files are written by
# the generators after this script.
set(FOLDERS data temp projects projects/myprj brains visuals sounds sprites
  3dshapes bckgrnds 3dsfiles elements elements/myele frames images counters
  grndmaps tracks xvisuals multilev)
foreach(f ${FOLDERS})
  file(MAKE_DIRECTORY ${ROOT}/${f})
endforeach()
# data/ of the source tree mirrors the installation folder's own layout.
if(EXISTS ${SRC}/data)
  file(COPY ${SRC}/data/ DESTINATION ${ROOT})
endif()
if(EXISTS ${SRC}/demo)
  file(COPY ${SRC}/demo/ DESTINATION ${ROOT}/projects)
endif()
