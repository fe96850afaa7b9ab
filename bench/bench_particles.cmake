# The bare loop calls GL directly; the renderer opens on the tool's window of its own.
find_package(GLEW REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
target_link_libraries(${target} PRIVATE GLEW::GLEW OpenGL::GL)
target_link_libraries(${target} PRIVATE VornelOffscreen)
