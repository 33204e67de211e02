# After each test of every program that links the device link: the lighting
# sync's record as at start, and no device transaction asked on the window's
# thread.
tavrik_after_each_test(tavrik_sync_light_reset OF link SOURCES ${CMAKE_CURRENT_LIST_DIR}/sync_light_reset.cpp)
tavrik_after_each_test(tavrik_window_thread_check OF link SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_thread_check.cpp)
