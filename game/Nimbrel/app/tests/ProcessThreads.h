#pragma once
// What a process that does not end is doing, read while it still lives: for a test that gives up
// waiting on a program, so that the failure says where the program stood.
#include <sys/types.h>

#include <string>

// Every process of the group (the group's leader first) with each of its threads: its name, its
// state, the kernel function it sleeps in and the system call it waits in, where the system lets
// them be read; then each process's stacks from gdb, when gdb is installed and may attach (a
// minute at most for them all). Empty when no process of the group is left.
std::string DescribeProcessGroup(pid_t group);
