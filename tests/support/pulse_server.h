// Test helper: a real PulseAudio server of the test's own, on its own socket,
// with a null sink and a source that is slow to deliver its first samples.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_files.h"

extern char** environ;

namespace qx {

// True when `program` is found on PATH.
inline bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// A child process started without a shell, with `env` added to ours and its
// stdout and stderr in `log`. Ended by Stop (SIGTERM, then SIGKILL after
// `graceMs`), and at the latest by the destructor, so a test never leaves one
// behind or hangs on one.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(500); }

    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log) {
        std::vector<std::string> environment = env;
        for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
        std::vector<char*> args, envp;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) pid_ = -1;
        return pid_ > 0;
    }

    // Waits up to `ms` for the child to end by itself: its exit status, or
    // -1 when it still runs.
    int Wait(int ms) {
        if (pid_ <= 0) return status_;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return status_;
            }
            if (std::chrono::steady_clock::now() > end) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // SIGTERM, then SIGKILL when it has not ended within graceMs: the exit status.
    int Stop(int graceMs) {
        if (pid_ <= 0) return status_;
        kill(pid_, SIGTERM);
        if (Wait(graceMs) >= 0) return status_;
        kill(pid_, SIGKILL);
        return Wait(5000);
    }

    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

// Runs a command to its end (at most `ms`, then it is killed): its exit
// status, and its output in `out`.
inline int RunFor(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const ScratchDir& dir, std::string* out = nullptr, int ms = 5000) {
    const std::string log = dir.File("command.log");
    Child child;
    if (!child.Start(argv, env, log)) return -1;
    int status = child.Wait(ms);
    if (status < 0) status = child.Stop(500);
    if (out != nullptr) {
        std::ifstream in(log);
        out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return status;
}

// The server: a null sink "nullsink" and, as the default source, "usbmic",
// a remap of the sink's monitor. While nothing plays into the sink, such a
// source delivers its first samples a second or two after it is opened, as
// Bluetooth headsets and some USB microphones do. Clients reach it through
// Env() only (its socket, no cookie, no autospawn), so a user's own server
// is never touched.
class PulseServer {
public:
    explicit PulseServer(const ScratchDir& dir)
        : dir_(dir), socket_(dir.File("pulse.socket")), clientConf_(dir.File("client.conf")) {
        mkdir(dir.File("pulse-run").c_str(), 0700);
        std::ofstream(clientConf_) << "autospawn = no\n";
    }
    ~PulseServer() { server_.Stop(3000); }

    // Starts the server and waits (at most 10 s) until it answers; false
    // with `why` set when it could not be had.
    bool Start(std::string* why) {
        const std::vector<std::string> argv = {
            "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
            "--disallow-module-loading=no", "--log-target=stderr",
            "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket_,
            "--load=module-null-sink sink_name=nullsink",
            "--load=module-remap-source source_name=usbmic master=nullsink.monitor",
        };
        if (!server_.Start(argv, ServerEnv(), dir_.File("pulseaudio.log"))) {
            *why = "pulseaudio could not be started";
            return false;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (RunFor({"pactl", "info"}, Env(), dir_) != 0) {
            if (server_.Wait(0) >= 0 || std::chrono::steady_clock::now() > end) {
                std::ifstream in(dir_.File("pulseaudio.log"));
                *why = "pulseaudio did not answer: " +
                       std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return Pactl({"set-default-source", "usbmic"}) == 0;
    }

    // What a client needs to reach this server and no other.
    std::vector<std::string> Env() const {
        return {"PULSE_SERVER=unix:" + socket_, "PULSE_CLIENTCONFIG=" + clientConf_,
                "PULSE_RUNTIME_PATH=" + dir_.File("pulse-run")};
    }

    int Pactl(const std::vector<std::string>& args, std::string* out = nullptr) const {
        std::vector<std::string> argv = {"pactl"};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunFor(argv, Env(), dir_, out);
    }

    pid_t Pid() const { return server_.Pid(); }

private:
    std::vector<std::string> ServerEnv() const {
        return {"HOME=" + dir_.Path(), "XDG_RUNTIME_DIR=" + dir_.File("pulse-run"),
                "XDG_CONFIG_HOME=" + dir_.File("pulse-config"), "PULSE_RUNTIME_PATH=" + dir_.File("pulse-run"),
                "PULSE_STATE_PATH=" + dir_.File("pulse-state")};
    }

    const ScratchDir& dir_;
    std::string socket_;
    std::string clientConf_;
    Child server_;
};

}  // namespace qx
