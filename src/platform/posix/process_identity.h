// Whether another process runs this program's own file, as the kernel tells it: the file behind
// /proc/PID/exe is the same file (device and inode) as the one behind /proc/self/exe. A process
// that merely bears the program's name, title or bus name is not the program.
#pragma once

#include <cstdint>
#include <string>

namespace tarvik {

// True when process `pid` runs the same executable file as this process. False for a process
// that has ended, one of another user (its exe is not readable) or one whose file was replaced.
bool RunsThisProgram(std::uint32_t pid);

// "process 4242 (/usr/bin/python3.11)", or with its command name only where /proc shows no more.
std::string DescribeProcess(std::uint32_t pid);

}  // namespace tarvik
