# The font needs a 3D engine: the memory back end of the 3D core's tests.
target_link_libraries(${target} PRIVATE Vornel3D_TestSupport)
