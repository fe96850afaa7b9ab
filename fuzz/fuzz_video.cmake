# The player runs on the 3D engine's memory back end, from its tests.
target_link_libraries(${target} PRIVATE Vornel3D_TestSupport)
