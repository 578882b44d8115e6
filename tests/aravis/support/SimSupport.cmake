# tevra_aravis_sim_support: the loopback-only network namespace and the GigE
# Vision simulator, shared by the Aravis tests and the Aravis benchmark.
if(NOT TARGET tevra_aravis_sim_support)
  set(_support ${CMAKE_CURRENT_LIST_DIR})
  add_library(tevra_aravis_sim_support STATIC ${_support}/LoopbackNamespace.cpp ${_support}/GigESimulator.cpp
                                                ${_support}/Processes.cpp ${_support}/GvspForger.cpp)
  target_include_directories(tevra_aravis_sim_support PUBLIC ${_support})
  target_compile_definitions(tevra_aravis_sim_support
    PUBLIC TEVRA_GIGE_SIM_XML="${_support}/../data/tevra-gige-sim.xml")
  target_link_libraries(tevra_aravis_sim_support PUBLIC PkgConfig::ARAVIS PRIVATE tevra_gigevision)
  tevra_warnings(tevra_aravis_sim_support)
endif()
