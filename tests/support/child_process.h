// A child process for end-to-end tests, with stdout and stderr in files under
// the build tree, its exit code and peak memory once it has ended; killed if
// still running at the end. A child started as a group leader takes its own
// children with it (gpsfake and its gpsd).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"

extern char** environ;

struct Child {
    pid_t pid = -1;
    bool group = false;  // the child leads a process group of its own
    std::string out, err;
    long max_rss_kib = 0;  // peak resident memory, known once it has ended

    Child(const std::vector<std::string>& args, const std::string& tag, bool own_group = false) {
        out = std::string(ZR_BINARY_DIR) + "/" + tag + ".stdout";
        err = std::string(ZR_BINARY_DIR) + "/" + tag + ".stderr";
        group = own_group;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        if (own_group) {
            posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
            posix_spawnattr_setpgroup(&attr, 0);
        }
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&pid, argv[0], &fa, &attr, argv.data(), environ) != 0) pid = -1;
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&fa);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Exit code, or -1 when it had to be killed after the time-out.
    int wait(double timeout_s) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
        while (pid > 0) {
            int status = 0;
            rusage usage{};
            const pid_t r = wait4(pid, &status, WNOHANG, &usage);
            if (r == pid) {
                pid = -1;
                max_rss_kib = usage.ru_maxrss;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            }
            if (std::chrono::steady_clock::now() > end) {
                stop(SIGKILL);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    // Signals the child (and its group when it leads one) and reaps it.
    void stop(int sig = SIGTERM) {
        if (pid <= 0) return;
        kill(group ? -pid : pid, sig);
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                kill(group ? -pid : pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (group) kill(-pid, SIGKILL);  // anything of the group still left
        pid = -1;
    }
    std::string stdout_text() const { return file_bytes(out); }
    std::string stderr_text() const { return file_bytes(err); }
    ~Child() { stop(SIGKILL); }
};
