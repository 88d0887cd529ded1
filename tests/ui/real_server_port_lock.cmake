# Read by CTest after it has listed the widget tests: the two-device stories
# (fixtures named ...TwoDevicesTest) start the sync server on its real port,
# so no two of them run at the same time.
foreach(test IN LISTS features_ui_tests_TESTS)
  if(test MATCHES "TwoDevicesTest\\.")
    set_tests_properties("${test}" PROPERTIES RESOURCE_LOCK sync_server_port)
  endif()
endforeach()
