# One fuzz target's ctest run: the target for a few seconds over a fresh
# copy of its seeds. Run as
#   cmake -D FUZZER=<program> -D SEEDS=<folder> -D WORK=<folder> -D SECONDS=<n> -P RunFuzzTarget.cmake
# The paths are passed as arguments, never through a shell, so that a build
# folder with spaces or quotes in its path works too.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
if(IS_DIRECTORY "${SEEDS}")
  file(COPY "${SEEDS}/" DESTINATION "${WORK}")
endif()
execute_process(COMMAND "${FUZZER}" -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 "${WORK}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} ended with ${result}")
endif()
