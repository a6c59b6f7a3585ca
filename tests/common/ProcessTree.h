// A program run with every process it starts, for tests of what a program
// leaves behind when it ends. The program runs under a process of the
// test's own that takes in (as a child subreaper) every process the program
// leaves, so the test can wait for the end of all of them, not only of the
// program, and look at what is left then.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/ChildProcess.h"

class ProcessTree
{
public:
    ProcessTree() = default;
    ~ProcessTree()
    {
        if (collector > 0)
        {
            kill(collector, SIGKILL);
            while (waitpid(collector, nullptr, 0) < 0 && errno == EINTR)
            {
            }
        }
        if (results >= 0)
            close(results);
    }
    ProcessTree(const ProcessTree&) = delete;
    ProcessTree& operator=(const ProcessTree&) = delete;

    // Starts the program: `inProgram` runs in its process after the fork
    // (it sets up what the program needs and runs it with exec).
    template <typename InProgram> bool Start(InProgram inProgram)
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return false;
        std::fflush(nullptr);
        collector = fork();
        if (collector == 0)
        {
            close(ends[0]);
            prctl(PR_SET_CHILD_SUBREAPER, 1);
            const pid_t started = fork();
            if (started == 0)
            {
                close(ends[1]);
                inProgram();
                _exit(127);
            }
            Collect(started, ends[1]);
        }
        close(ends[1]);
        if (collector < 0)
        {
            close(ends[0]);
            return false;
        }
        results = ends[0];
        const std::string line = ReadLine();
        program = static_cast<pid_t>(std::atol(line.c_str()));
        return program > 0;
    }

    // The program's pid.
    pid_t Program() const { return program; }

    // Starts this test program afresh (not as a death test's child of this
    // one) for its one test `test`, in a process group of its own as from a
    // shell, with every signal at its default and its output quiet. The test
    // writes a line into the pipe whose descriptor the environment variable
    // `reportVariable` names; `inProgram` runs in its process first (to set
    // its environment). Returns that line (empty when none came).
    template <typename InProgram>
    std::string StartThisTest(const char* test, const char* reportVariable, InProgram inProgram)
    {
        char self[4096];
        const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
        int report[2];
        if (length <= 0 || pipe(report) != 0)
            return std::string();
        self[length] = 0;
        const bool started = Start([&] {
            setpgid(0, 0);
            close(report[0]);
            ResetSignalsForChild();
            unsetenv("PALOVEX_TEST_PROCESS");
            setenv(reportVariable, std::to_string(report[1]).c_str(), 1);
            inProgram();
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            const std::string filter = std::string("--gtest_filter=") + test;
            execl(self, self, filter.c_str(), "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
        });
        close(report[1]);
        std::string told;
        char c;
        while (started && read(report[0], &c, 1) == 1 && c != '\n')
            told += c;
        close(report[0]);
        return told;
    }

    // Ends the program as a user would: SIGKILL to it alone, as a watchdog
    // that kills only the program it started does; any other signal to its
    // process group, as Ctrl+C on a terminal.
    void Signal(int signal) const
    {
        if (program <= 0)
            return;
        if (signal == SIGKILL)
            kill(program, SIGKILL);
        else if (signal)
            kill(-program, signal);
    }

    // Ends the program as ctest ends a test that ran out of time: stops it,
    // kills each of its children (the processes whose parent it is, found
    // in /proc) with their own children the same way, then kills it, all
    // with SIGKILL.
    void KillTree() const
    {
        if (program > 0)
            KillWithChildren(program);
    }

    struct End
    {
        int status = -1;   // the program's, as waitpid gives it
        std::string stuck; // the command lines of the processes left stopped
    };

    // Waits until the program and every process it left have ended. Left
    // processes that are all stopped and stay so, never running, are stuck:
    // nothing of the program is left to let them go. They are then killed
    // and named.
    End WaitForAll()
    {
        End end;
        end.status = std::atoi(ReadLine().c_str());
        for (std::string line; !(line = ReadLine()).empty();)
            end.stuck += line + "\n";
        while (collector > 0 && waitpid(collector, nullptr, 0) < 0 && errno == EINTR)
        {
        }
        collector = -1;
        return end;
    }

private:
    std::string ReadLine()
    {
        std::string line;
        char c;
        while (results >= 0 && read(results, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    // The fields of a process's stat line after its name: the state first.
    static std::vector<std::string> StatFields(pid_t pid)
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(in, line);
        const size_t name = line.rfind(')');
        std::vector<std::string> fields;
        if (name == std::string::npos)
            return fields;
        std::istringstream rest(line.substr(name + 1));
        for (std::string field; rest >> field;)
            fields.push_back(field);
        return fields;
    }

    // How many times the process was switched out: a stopped process that
    // is let go and stopped again is switched out again.
    static std::string Switches(pid_t pid)
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        std::string switches;
        for (std::string line; std::getline(in, line);)
            if (line.find("ctxt_switches") != std::string::npos)
                switches += line;
        return switches;
    }

    static void KillWithChildren(pid_t pid)
    {
        kill(pid, SIGSTOP);
        std::vector<pid_t> children;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", error))
        {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            const pid_t process = static_cast<pid_t>(std::atol(name.c_str()));
            const std::vector<std::string> fields = StatFields(process);
            if (fields.size() > 1 && std::atol(fields[1].c_str()) == pid)
                children.push_back(process);
        }
        for (const pid_t child : children)
            KillWithChildren(child);
        kill(pid, SIGKILL);
    }

    static std::string CommandLine(pid_t pid)
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
        std::string line;
        std::getline(in, line, '\n');
        for (char& c : line)
            if (c == 0)
                c = ' ';
        return line;
    }

    // In the subreaper: tells the program's pid, collects the program and
    // every process it leaves, then tells the program's status and what was
    // stuck.
    [[noreturn]] static void Collect(pid_t started, int to)
    {
        // Holds no file of the test's but its pipe: a pipe the test reads
        // from the program ends when the program's ends are closed.
        close_range(3, static_cast<unsigned>(to) - 1, 0);
        close_range(static_cast<unsigned>(to) + 1, ~0U, 0);
        std::string said = std::to_string(started) + "\n";
        if (write(to, said.data(), said.size()) < 0)
            _exit(1);
        int status = -1;
        std::string stuck;
        // The stopped processes left, each with its switches when it was
        // first seen so, and how many looks since then found it unchanged.
        std::map<pid_t, std::pair<std::string, int>> stopped;
        for (;;)
        {
            int got = 0;
            const pid_t done = waitpid(-1, &got, WNOHANG);
            if (done == started)
                status = got;
            if (done > 0)
                continue;
            if (done < 0 && errno == ECHILD)
                break;
            std::ifstream in("/proc/self/task/" + std::to_string(getpid()) + "/children");
            std::vector<pid_t> children;
            for (pid_t child; in >> child;)
                children.push_back(child);
            std::map<pid_t, std::pair<std::string, int>> still;
            bool allStuck = !children.empty();
            for (pid_t child : children)
            {
                const std::vector<std::string> fields = StatFields(child);
                if (fields.empty() || (fields[0] != "T" && fields[0] != "t"))
                {
                    allStuck = false;
                    continue;
                }
                const std::string switches = Switches(child);
                const auto seen = stopped.find(child);
                const int looks = seen != stopped.end() && seen->second.first == switches ? seen->second.second + 1 : 0;
                still[child] = {switches, looks};
                // A hundred looks 10 ms apart without running at all.
                allStuck = allStuck && looks >= 100;
            }
            stopped = still;
            if (allStuck)
                for (pid_t child : children)
                {
                    stuck += CommandLine(child) + "\n";
                    kill(child, SIGKILL);
                }
            usleep(10000);
        }
        said = std::to_string(status) + "\n" + stuck;
        if (write(to, said.data(), said.size()) < 0)
            _exit(1);
        _exit(0);
    }

    pid_t collector = -1;
    pid_t program = -1;
    int results = -1;
};
