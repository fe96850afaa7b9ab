#include "ProcessThreads.h"

#include <dirent.h>
#include <sys/syscall.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// The numbered entries of a folder of /proc (its processes, or a process's threads) in order.
// A process that ends while its threads are listed fails the read: the list ends there, where
// the library's directory iterator would throw out of the wait that asked.
std::vector<long> Numbered(const std::string& folder)
{
    std::vector<long> ids;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            char* end = nullptr;
            const long id = std::strtol(entry->d_name, &end, 10);
            if (end != entry->d_name && *end == 0 && id > 0)
                ids.push_back(id);
        }
        closedir(dir);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::string FirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The fields of a stat line after the name, which may hold spaces and brackets itself.
struct StatLine {
    std::string name;
    char state = '?';
    long parent = 0, group = 0;
};

bool ReadStat(const std::string& path, StatLine* stat)
{
    const std::string line = FirstLine(path);
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    stat->name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    rest >> stat->state >> stat->parent >> stat->group;
    return !rest.fail();
}

// The calls a program that does not end is most often found waiting in.
std::string SyscallName(long number)
{
    static const struct {
        long number;
        const char* name;
    } known[] = {
        {SYS_read, "read"}, {SYS_write, "write"}, {SYS_futex, "futex"}, {SYS_ppoll, "ppoll"},
        {SYS_pselect6, "pselect6"}, {SYS_epoll_pwait, "epoll_pwait"}, {SYS_recvmsg, "recvmsg"},
        {SYS_recvfrom, "recvfrom"}, {SYS_connect, "connect"}, {SYS_fsync, "fsync"}, {SYS_fdatasync, "fdatasync"},
        {SYS_nanosleep, "nanosleep"}, {SYS_clock_nanosleep, "clock_nanosleep"}, {SYS_wait4, "wait4"},
        {SYS_waitid, "waitid"}, {SYS_rt_sigtimedwait, "rt_sigtimedwait"}, {SYS_rt_sigsuspend, "rt_sigsuspend"},
        {SYS_openat, "openat"}, {SYS_close, "close"}, {SYS_exit_group, "exit_group"}, {SYS_ioctl, "ioctl"},
#ifdef SYS_poll
        {SYS_poll, "poll"}, {SYS_select, "select"}, {SYS_pause, "pause"}, {SYS_epoll_wait, "epoll_wait"},
#endif
    };
    for (const auto& call : known)
        if (call.number == number)
            return call.name;
    return "#" + std::to_string(number);
}

// "futex" from "202 0x... ...", "running" as it stands; empty where it cannot be read.
std::string WaitingIn(const std::string& task)
{
    const std::string line = FirstLine(task + "/syscall");
    if (line.empty() || line == "running")
        return line;
    char* end = nullptr;
    const long number = std::strtol(line.c_str(), &end, 10);
    if (end == line.c_str())
        return line;
    return number < 0 ? "no call (" + line + ")" : SyscallName(number);
}

std::string Threads(const std::string& process)
{
    std::string out;
    for (const long id : Numbered(process + "/task")) {
        const std::string task = process + "/task/" + std::to_string(id);
        StatLine stat;
        if (!ReadStat(task + "/stat", &stat))
            continue;
        const std::string kernel = FirstLine(task + "/wchan");
        const std::string call = WaitingIn(task);
        out += "  thread " + std::to_string(id) + " \"" + stat.name + "\" state " + stat.state;
        if (!kernel.empty() && kernel != "0")
            out += ", sleeping in " + kernel;
        if (!call.empty())
            out += ", system call " + call;
        out += "\n";
    }
    return out;
}

bool HaveGdb()
{
    return std::system("command -v gdb >/dev/null 2>&1") == 0;
}

std::string Stacks(long pid, long seconds)
{
    const std::string command = "timeout -s KILL " + std::to_string(seconds) + " gdb -nx -batch -p " + std::to_string(pid) +
                                " -ex 'thread apply all bt 24' </dev/null 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            if (out.size() < 60000)
                out += buffer;
        pclose(pipe);
    }
    // gdb's own talk (symbols read, the attach) stays out; the threads and their frames stay.
    std::istringstream lines(out);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Thread ", 0) == 0 || line.rfind("#", 0) == 0)
            kept += "    " + line + "\n";
    return kept;
}

}  // namespace

std::string DescribeProcessGroup(pid_t group)
{
    std::vector<long> members;
    for (const long pid : Numbered("/proc")) {
        StatLine stat;
        if (ReadStat("/proc/" + std::to_string(pid) + "/stat", &stat) && stat.group == group)
            members.push_back(pid);
    }
    std::stable_partition(members.begin(), members.end(), [group](long pid) { return pid == group; });
    std::string out;
    for (const long pid : members) {
        const std::string process = "/proc/" + std::to_string(pid);
        StatLine stat;
        if (!ReadStat(process + "/stat", &stat))
            continue;
        out += "process " + std::to_string(pid) + " \"" + stat.name + "\" state " + stat.state + ":\n" + Threads(process);
    }
    if (!out.empty() && HaveGdb()) {
        // One minute for the whole group, however many processes gdb hangs on.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (const long pid : members) {
            const long left =
                long(std::chrono::duration_cast<std::chrono::seconds>(end - std::chrono::steady_clock::now()).count());
            if (left <= 0)
                break;
            const std::string stacks = Stacks(pid, left);
            if (!stacks.empty())
                out += "stacks of " + std::to_string(pid) + ":\n" + stacks;
        }
    }
    return out;
}
