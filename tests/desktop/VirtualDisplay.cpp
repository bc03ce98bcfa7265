/*
 * Runs an Xvfb server as a child process and points this process, and children spawned later, at
 * it through environment variables. Start hands the server the write end of a pipe, waits for the
 * display number to come back on it, then saves the old DISPLAY and sets the new one. The
 * destructor stops the server and puts the saved value back.
 */
#include "desktop/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

bool VirtualDisplay::Start(std::string& why) {
    int fds[2];
    if (pipe(fds) != 0) {
        why = std::string("no pipe: ") + std::strerror(errno);
        return false;
    }
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb",        "-displayfd", fd,    "-screen", "0",
                                     "1280x720x24", "-nolisten",  "tcp", "-noreset"};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, a server that dies early ends the pipe, so the read below
    // returns 0 instead of the loop waiting out its deadline.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        // The destructor takes a pid of 0 or less as nothing to stop.
        m_pid = -1;
        why = spawned == ENOENT ? "Xvfb is not installed (scripts/setup installs it)"
                                : std::string("Xvfb does not start: ") + std::strerror(spawned);
        return false;
    }
    // The server writes its display number once it accepts clients.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The number may arrive in pieces, so only the newline ends it. The 200 ms polls let the
    // deadline be checked again while the server is silent.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd wait{fds[0], POLLIN, 0};
        if (poll(&wait, 1, 200) <= 0) {
            continue;
        }
        char buffer[32];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        why = "Xvfb did not report a display";
        return false;
    }
    // "99\n" becomes "99", and DISPLAY then ":99".
    number.erase(number.find('\n'));
    // Copied into a string before setenv, which may invalidate the pointer from getenv.
    if (const char* previous = std::getenv("DISPLAY")) {
        m_hadDisplay = true;
        m_previousDisplay = previous;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    // Software GL and no sound card: the same picture on every machine.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return true;
}

VirtualDisplay::~VirtualDisplay() {
    // Also guards the kill below, where a pid of -1 would signal every process this one may
    // signal.
    if (m_pid <= 0) {
        return;
    }
    kill(m_pid, SIGTERM);
    int status = 0;
    // Reaps the child, so no zombie remains and the server is gone before DISPLAY changes back.
    waitpid(m_pid, &status, 0);
    if (m_hadDisplay) {
        setenv("DISPLAY", m_previousDisplay.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}
