// Programs and child processes a test starts. A program is started with
// its argument list, never through a shell, so that paths with spaces,
// apostrophes or quotes reach it as they are. A child starts as a freshly
// started program would: with no signal ignored or blocked, whatever the
// test program inherited (a script's background job, for one, ignores
// SIGINT and SIGQUIT).
#pragma once

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// Puts every signal ignored by inheritance back to its default action and
// unblocks every signal, in a child before it runs the code under test or
// starts a program (a program started keeps an ignored signal ignored).
// Handlers the process installed itself are left as they are.
inline void ResetSignalsForChild()
{
    for (int s = 1; s < NSIG; ++s)
    {
        struct sigaction old = {};
        if (s == SIGKILL || s == SIGSTOP || sigaction(s, nullptr, &old) != 0)
            continue;
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN)
            std::signal(s, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// What a program run by RunProgram did.
struct ProgramRun
{
    int status = -1;    // as waitpid gives it; -1 when it could not start
    std::string output; // its standard output
    std::string errors; // its standard error

    // Its exit code, or -1 when it did not exit (killed, or not started).
    int ExitCode() const { return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

// Runs the program (looked up in PATH when the name has no slash) with the
// arguments, its standard input empty, its standard output and error read
// back, every signal at its default action, and waits for its end.
inline ProgramRun RunProgram(const std::vector<std::string>& arguments)
{
    ProgramRun run;
    if (arguments.empty())
        return run;
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return run;
    if (pipe2(err, O_CLOEXEC) != 0)
    {
        close(out[0]);
        close(out[1]);
        return run;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files, err[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int started = posix_spawnp(&pid, argv[0], &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    close(out[1]);
    close(err[1]);

    if (started == 0)
    {
        // Both pipes read as they fill, so that neither blocks the program.
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        std::string* into[2] = {&run.output, &run.errors};
        int open = 2;
        while (open > 0)
        {
            if (poll(fds, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                break;
            }
            for (int i = 0; i < 2; ++i)
            {
                if (fds[i].fd < 0 || fds[i].revents == 0)
                    continue;
                char buffer[4096];
                const ssize_t got = read(fds[i].fd, buffer, sizeof(buffer));
                if (got > 0)
                    into[i]->append(buffer, static_cast<size_t>(got));
                else if (got == 0 || errno != EINTR)
                {
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        run.status = status;
    }
    close(out[0]);
    close(err[0]);
    return run;
}
