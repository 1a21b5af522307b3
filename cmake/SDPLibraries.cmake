# The SDP libraries behind the solver's two backends, as one link target.
# CSDP comes as a shared library; SDPA as a static one that needs MUMPS
# (sequential, with PORD), LAPACK, BLAS, the Fortran runtime and threads.
if(NOT TARGET korvanth_sdp_libraries)
  find_package(Threads REQUIRED)
  find_path(CSDP_INCLUDE_DIR csdp/declarations.h REQUIRED)
  find_path(SDPA_INCLUDE_DIR sdpa_call.h REQUIRED)
  set(korvanth_sdp_libs)
  foreach(lib sdp sdpa dmumps_seq mumps_common_seq pord_seq lapack blas)
    find_library(KORVANTH_LIB_${lib} ${lib} REQUIRED)
    list(APPEND korvanth_sdp_libs ${KORVANTH_LIB_${lib}})
  endforeach()
  find_library(KORVANTH_LIB_gfortran NAMES gfortran libgfortran.so.5 REQUIRED)
  add_library(korvanth_sdp_libraries INTERFACE)
  target_include_directories(korvanth_sdp_libraries INTERFACE ${CSDP_INCLUDE_DIR} ${SDPA_INCLUDE_DIR})
  target_link_libraries(korvanth_sdp_libraries INTERFACE ${korvanth_sdp_libs} ${KORVANTH_LIB_gfortran} Threads::Threads)
endif()
