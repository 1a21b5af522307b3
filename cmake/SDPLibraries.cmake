# The SDP libraries behind the solver's two backends, as one link target.
# CSDP and SDPA need MUMPS (sequential, with PORD and SCOTCH), LAPACK, BLAS,
# the Fortran runtime and threads.
#
# All of them are linked statically. Loaded as some twenty shared libraries
# at every start (OpenBLAS starting a thread per core on the way), they made
# even `korvanth --help` cost a sixth of the smallest proof run; linked in,
# the start maps one file and resolves little. Z3, GMP and the C++ runtime
# stay shared.
if(NOT TARGET korvanth_sdp_libraries)
  find_package(Threads REQUIRED)
  find_path(CSDP_INCLUDE_DIR csdp/declarations.h REQUIRED)
  find_path(SDPA_INCLUDE_DIR sdpa_call.h REQUIRED)
  set(korvanth_sdp_libs)
  # In link order: each archive before the ones it uses.
  foreach(lib sdp sdpa dmumps_seq mumps_common_seq pord_seq esmumps scotch scotcherr mpiseq_seq lapack blas)
    find_library(KORVANTH_ARCHIVE_${lib} NAMES lib${lib}.a REQUIRED)
    list(APPEND korvanth_sdp_libs ${KORVANTH_ARCHIVE_${lib}})
  endforeach()
  # The Fortran runtime's archives live in the compiler's own directory.
  foreach(lib gfortran quadmath)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${lib}.a
                    OUTPUT_VARIABLE KORVANTH_ARCHIVE_${lib} OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${KORVANTH_ARCHIVE_${lib}}" OR NOT EXISTS "${KORVANTH_ARCHIVE_${lib}}")
      message(FATAL_ERROR "lib${lib}.a not found (the compiler answers '${KORVANTH_ARCHIVE_${lib}}')")
    endif()
    list(APPEND korvanth_sdp_libs ${KORVANTH_ARCHIVE_${lib}})
  endforeach()
  add_library(korvanth_sdp_libraries INTERFACE)
  target_include_directories(korvanth_sdp_libraries INTERFACE ${CSDP_INCLUDE_DIR} ${SDPA_INCLUDE_DIR})
  target_link_libraries(korvanth_sdp_libraries INTERFACE ${korvanth_sdp_libs} Threads::Threads m)
  # The standard-output guard of the solver flushes the Fortran runtime's
  # own buffer through a weak reference, which alone would not pull that
  # function out of the archive.
  target_link_options(korvanth_sdp_libraries INTERFACE "LINKER:--undefined=_gfortran_flush_i4")
  # CSDP's calls of its Cholesky factorisation go through the CSDP wrapper,
  # which ends a step search that can never succeed (csdp_library.cpp).
  target_link_options(korvanth_sdp_libraries INTERFACE "LINKER:--wrap=chol")
  # Their abort goes through stdout_redirect.cpp, which ends a run that a
  # library aborts during a solve (SDPA does when new fails) as exit does.
  target_link_options(korvanth_sdp_libraries INTERFACE "LINKER:--wrap=abort" "LINKER:--undefined=__wrap_abort")
  # The libraries' threads are started and joined through library_threads.cpp,
  # which makes a thread that SDPA is refused safe and reports it. The
  # wrappers are linked wherever the libraries are, since every archive of
  # the link that calls pthread_create (OpenBLAS, SCOTCH, ...) now calls them.
  target_link_options(korvanth_sdp_libraries INTERFACE "LINKER:--wrap=pthread_create" "LINKER:--wrap=pthread_join"
                      "LINKER:--undefined=__wrap_pthread_create")
endif()
