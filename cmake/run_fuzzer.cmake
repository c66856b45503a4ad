# Runs a libFuzzer target for a while on a copy of its committed corpus (the fuzzer adds the
# inputs it finds to the corpus it is given) and fails on any finding: a crash, a leak, a
# sanitizer report, an input that takes longer than 10 seconds. What the fuzzer found is left
# in the scratch directory's artifacts folder.
#   cmake -DFUZZER=path -DCORPUS=dir -DSCRATCH=dir -DSECONDS=n -P run_fuzzer.cmake
foreach(setting FUZZER CORPUS SCRATCH SECONDS)
  if(NOT DEFINED ${setting})
    message(FATAL_ERROR "run_fuzzer.cmake needs -D${setting}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/corpus" "${SCRATCH}/artifacts")
file(COPY "${CORPUS}/" DESTINATION "${SCRATCH}/corpus")

execute_process(
  COMMAND "${FUZZER}" -max_total_time=${SECONDS} -timeout=10 -print_final_stats=1
          "-artifact_prefix=${SCRATCH}/artifacts/" "${SCRATCH}/corpus"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a fault (exit ${result}); the input that shows it is in "
                      "${SCRATCH}/artifacts")
endif()
