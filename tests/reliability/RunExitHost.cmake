# Runs ExitHost in one mode and checks how it ended and what it printed:
#   cmake -DHOST=<ExitHost> -DMODE=stderr|callback|spdlog-host -P RunExitHost.cmake
# Passes when the host exits 0, printed no sanitizer report, and every line it
# logged while exiting came out: per camera one from the host and one from the
# camera (spdlog-host: the global camera's only).
execute_process(COMMAND ${HOST} ${MODE} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(printed "${out}${err}")

if(MODE STREQUAL "callback")
  set(prefix "host callback: ")
else()
  set(prefix "\\[tevra\\] \\[warning\\] ")
endif()
if(MODE STREQUAL "spdlog-host")
  set(expectedCameras 1)
else()
  set(expectedCameras 2)
endif()

set(problems "")
if(NOT result STREQUAL "0")
  list(APPEND problems "exit status ${result}")
endif()
if(printed MATCHES "Sanitizer|runtime error")
  list(APPEND problems "a sanitizer report")
endif()
if(NOT printed MATCHES "both cameras grabbing, returning from main")
  list(APPEND problems "the host did not reach the end of main")
endif()
string(REGEX MATCHALL "${prefix}exit host: [a-z]+ camera still open" hostLines "${printed}")
string(REGEX MATCHALL "${prefix}\\[tid:[0-9]+\\] :   error: Unsupport PixelFormat" cameraLines "${printed}")
list(LENGTH hostLines hostLineCount)
list(LENGTH cameraLines cameraLineCount)
if(NOT hostLineCount EQUAL expectedCameras OR NOT cameraLineCount EQUAL expectedCameras)
  list(APPEND problems
       "${hostLineCount} host and ${cameraLineCount} camera lines logged during exit, ${expectedCameras} of each expected")
endif()

if(problems)
  list(JOIN problems "; " summary)
  message(FATAL_ERROR "ExitHost ${MODE}: ${summary}\n--- output ---\n${printed}")
endif()
message(STATUS "ExitHost ${MODE}: exit 0, ${cameraLineCount} camera lines logged during exit")
