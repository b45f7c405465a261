// Watches a program start, from outside: starts it on the X display, waits
// for the first pixels it puts into its own window (X DAMAGE), and reads
// there what it has cost so far. Nothing in the program knows it is
// measured. Then it ends the program.
//
//   rivers-startup EXE
//       first-frame-ms=… cpu-ms=… peak-kib=…
//   rivers-startup --callgrind OUT EXE
//       the same under callgrind, which writes its profile to OUT, and
//       instructions=… from the start to the first frame
//
// The first frame is the first damage to a top-level window whose
// _NET_WM_PID is the child's. The child is ended with SIGTERM as soon as it
// is seen, so that a callgrind count stops there: the few instructions it
// runs before the signal lands are counted too.
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The high-water mark of the process's resident memory.
std::optional<long> peakResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return std::nullopt;
}

// Time all of the process's threads have spent on a processor: unlike the
// wall clock it does not grow while other work holds the machine's CPUs.
std::optional<double> processorMilliseconds(pid_t pid)
{
    std::error_code error;
    double nanoseconds = 0;
    bool any = false;
    for (const auto &task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double onProcessor;
        if (schedstat >> onProcessor) {
            nanoseconds += onProcessor;
            any = true;
        }
    }
    return any ? std::optional(nanoseconds / 1e6) : std::nullopt;
}

// The instructions callgrind counted in a profile it wrote.
std::optional<double> instructionsIn(const std::string &profile)
{
    std::ifstream file(profile);
    for (std::string line; std::getline(file, line);)
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
            return std::strtod(line.c_str() + line.find(':') + 1, nullptr);
    return std::nullopt;
}

class Display {
public:
    Display()
        : connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection))
            return;
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(connection, &xcb_damage_id);
        if (!damage || !damage->present)
            return;
        damageNotify = uint8_t(damage->first_event + XCB_DAMAGE_NOTIFY);
        std::free(xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1),
                                                 nullptr));
        netWmPid = atom("_NET_WM_PID");
        // Every new top-level window is reported to us before anyone can draw
        // into it.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
        usable = true;
    }
    ~Display() { xcb_disconnect(connection); }

    bool usable = false;

    // A window manager that is still starting would let a window map
    // undecorated, and sooner than the rest.
    bool waitForWindowManager(double timeoutMs)
    {
        const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
        const Clock::time_point start = Clock::now();
        do {
            xcb_get_property_reply_t *reply = xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
            const bool present = reply && xcb_get_property_value_length(reply) == 4;
            std::free(reply);
            if (present)
                return true;
            usleep(20000);
        } while (millisecondsSince(start) < timeoutMs);
        return false;
    }

    // Waits until a window of the process is first drawn into; false if the
    // process ends or the time runs out first.
    bool waitForFirstFrame(pid_t pid, Clock::time_point start, double timeoutMs)
    {
        std::set<xcb_window_t> others;
        while (millisecondsSince(start) < timeoutMs) {
            xcb_flush(connection);
            pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&descriptor, 1, 20);
            bool drawn = false;
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_CREATE_NOTIFY) {
                    const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
                    if (created->parent == root)
                        xcb_damage_create(connection, xcb_generate_id(connection), created->window,
                                          XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                } else if (type == damageNotify && !drawn) {
                    const auto *damaged = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                    if (!others.count(damaged->drawable)) {
                        drawn = ownedBy(damaged->drawable, pid);
                        if (!drawn)
                            others.insert(damaged->drawable);
                    }
                }
                std::free(event);
            }
            if (drawn)
                return true;
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return false;
        }
        return false;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    bool ownedBy(xcb_window_t window, pid_t pid)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        const bool owned = reply && xcb_get_property_value_length(reply) == 4
            && *static_cast<uint32_t *>(xcb_get_property_value(reply)) == uint32_t(pid);
        std::free(reply);
        return owned;
    }

    xcb_connection_t *connection;
    xcb_window_t root = 0;
    uint8_t damageNotify = 0;
    xcb_atom_t netWmPid = 0;
};

void end(pid_t pid)
{
    kill(pid, SIGTERM);
    const Clock::time_point since = Clock::now();
    while (waitpid(pid, nullptr, WNOHANG) != pid) {
        if (millisecondsSince(since) > 30000)
            kill(pid, SIGKILL);
        usleep(2000);
    }
}

int usage()
{
    std::fputs("usage: rivers-startup [--callgrind OUT] EXE\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    std::vector<std::string> command;
    std::string profile;
    if (argc == 4 && std::strcmp(argv[1], "--callgrind") == 0) {
        profile = argv[2];
        command = {"/usr/bin/valgrind", "--tool=callgrind", "-q", "--callgrind-out-file=" + profile,
                   argv[3]};
    } else if (argc == 2 && argv[1][0] != '-') {
        command = {argv[1]};
    } else {
        return usage();
    }

    Display display;
    if (!display.usable) {
        std::fputs("rivers-startup: needs an X display with the DAMAGE extension\n", stderr);
        return 1;
    }
    if (!display.waitForWindowManager(10000))
        std::fputs("rivers-startup: no window manager on this display\n", stderr);

    std::vector<char *> arguments;
    for (std::string &argument : command)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    pid_t pid;
    if (posix_spawn(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) {
        std::perror("rivers-startup");
        return 1;
    }

    const double timeoutMs = profile.empty() ? 20000 : 300000;
    if (!display.waitForFirstFrame(pid, start, timeoutMs)) {
        std::fprintf(stderr, "rivers-startup: %s showed no window\n", argv[argc - 1]);
        end(pid);
        return 1;
    }
    const double frameMs = millisecondsSince(start);
    const auto cpuMs = processorMilliseconds(pid);
    const auto peakKiB = peakResidentKiB(pid);
    end(pid);

    std::printf("first-frame-ms=%.2f", frameMs);
    if (profile.empty()) {
        std::printf(" cpu-ms=%.2f peak-kib=%ld", cpuMs.value_or(0), peakKiB.value_or(0));
    } else {
        const auto instructions = instructionsIn(profile);
        if (!instructions) {
            std::fprintf(stderr, "\nrivers-startup: callgrind wrote no count to %s\n", profile.c_str());
            return 1;
        }
        std::printf(" instructions=%.0f", *instructions);
    }
    std::printf("\n");
    return 0;
}
