#include "sandbox.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

// Debian 12's kernel headers (Linux 6.1) name the rights of ABI 1 and 2 only. The later ones take
// the values the kernel documents (include/uapi/linux/landlock.h) where the headers lack them.
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14) // ABI 3
#endif
#ifndef LANDLOCK_ACCESS_NET_BIND_TCP
#define LANDLOCK_ACCESS_NET_BIND_TCP (1ULL << 0) // ABI 4
#endif
#ifndef LANDLOCK_ACCESS_NET_CONNECT_TCP
#define LANDLOCK_ACCESS_NET_CONNECT_TCP (1ULL << 1) // ABI 4
#endif
#ifndef LANDLOCK_ACCESS_FS_IOCTL_DEV
#define LANDLOCK_ACCESS_FS_IOCTL_DEV (1ULL << 15) // ABI 5
#endif
#ifndef LANDLOCK_SCOPE_SIGNAL
#define LANDLOCK_SCOPE_SIGNAL (1ULL << 1) // ABI 6
#endif
#ifndef LANDLOCK_RESTRICT_SELF_LOG_NEW_EXEC_ON
#define LANDLOCK_RESTRICT_SELF_LOG_NEW_EXEC_ON (1U << 1) // ABI 7
#endif
// The system calls have the same numbers on every architecture.
#ifndef SYS_landlock_create_ruleset
#define SYS_landlock_create_ruleset 444
#endif
#ifndef SYS_landlock_add_rule
#define SYS_landlock_add_rule 445
#endif
#ifndef SYS_landlock_restrict_self
#define SYS_landlock_restrict_self 446
#endif

namespace {

// The ruleset's attributes with the fields of ABI 4 (network) and 6 (scopes), which the older
// headers' struct lacks. An older kernel accepts the larger size as long as the fields it does not
// know are zero.
struct RulesetAttributes {
    std::uint64_t handledAccessFs = 0;
    std::uint64_t handledAccessNet = 0;
    std::uint64_t scoped = 0;
};

// A TCP port rule (ABI 4). Newer headers declare its type as an enumerator, which no #ifndef can
// test for, hence a name of our own.
constexpr int netPortRule = 2;
struct NetPortAttributes {
    std::uint64_t allowedAccess = 0;
    std::uint64_t port = 0;
};

// What each ABI adds: the file rights it handles (refused everywhere but where a place below
// allows them), the network rights (refused for every port but those allowed), the scopes (no
// exception possible) and the flags of landlock_restrict_self.
struct Tier {
    int abi;
    std::uint64_t fs;
    std::uint64_t net;
    std::uint64_t scoped;
    std::uint32_t restrictFlags;
};

constexpr Tier tiers[] = {
    // Reading, listing and running, and every way of writing: a file's content, and making and
    // removing entries of every kind.
    {1,
     LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE |
         LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR |
         LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
         LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_MAKE_SOCK |
         LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM,
     0, 0, 0},
    // Linking or renaming into another folder (ABI 1 refuses it always; handled, it stays refused).
    {2, LANDLOCK_ACCESS_FS_REFER, 0, 0, 0},
    // Truncating a file by its name or through a descriptor opened afterwards.
    {3, LANDLOCK_ACCESS_FS_TRUNCATE, 0, 0, 0},
    // TCP. (UDP and unix sockets are not Landlock's.)
    {4, 0, LANDLOCK_ACCESS_NET_BIND_TCP | LANDLOCK_ACCESS_NET_CONNECT_TCP, 0, 0},
    // ioctl on devices opened afterwards (a terminal's TIOCSTI types into the shell behind it).
    {5, LANDLOCK_ACCESS_FS_IOCTL_DEV, 0, 0, 0},
    // Signals to processes outside the sandbox. Not its scope for abstract unix sockets: libxcb
    // reaches the X server through its abstract socket first and gives up when that is refused
    // (it falls back to the socket's file only when the abstract one is missing).
    {6, 0, 0, LANDLOCK_SCOPE_SIGNAL, 0},
    // The audit log also records what the processes the program starts are refused, as that is
    // what a process taken over would start; the program starts none in a desktop session.
    {7, 0, 0, 0, LANDLOCK_RESTRICT_SELF_LOG_NEW_EXEC_ON},
};
static_assert(tiers[std::size(tiers) - 1].abi == Sandbox::newestAbi);

// The rights that apply to a file that is not a folder.
constexpr std::uint64_t fileRights = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE |
                                     LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_TRUNCATE |
                                     LANDLOCK_ACCESS_FS_IOCTL_DEV;
constexpr std::uint64_t readRights = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;

// A file or folder (with everything beneath it) the program may reach, and how.
struct Place {
    std::string path;
    std::uint64_t access;
};

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The folders of a list such as XDG_DATA_DIRS; entries that are not absolute are ignored, as the
// libraries reading the list ignore them.
std::vector<std::string> folders(const std::string& list) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start && list[start] == '/')
            result.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

// An XDG base folder: the variable's value when it is an absolute path, else its default in the
// home folder.
std::string baseFolder(const char* name, const std::string& home, const char* inHome) {
    const std::string value = variable(name);
    if (!value.empty() && value.front() == '/')
        return value;
    return home.empty() ? std::string() : home + '/' + inHome;
}

// The folder of the running executable.
std::string executableFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || length == static_cast<ssize_t>(sizeof path))
        return {};
    const std::string executable(path, static_cast<std::size_t>(length));
    return executable.substr(0, executable.rfind('/'));
}

#if defined(__SANITIZE_ADDRESS__)
#define NALEYKA_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define NALEYKA_LEAK_CHECKED 1
#endif
#endif

#ifdef NALEYKA_LEAK_CHECKED
// The suppressions file LeakSanitizer reads when it checks for leaks at exit (suppressions= in
// LSAN_OPTIONS, whose options are separated by ':' or blanks; a value may be quoted).
std::string leakSuppressions() {
    const std::string options = variable("LSAN_OPTIONS");
    const std::string key = "suppressions=";
    const char* separators = ": ,\t\n\r";
    for (std::size_t at = options.find(key); at != std::string::npos;
         at = options.find(key, at + 1)) {
        if (at > 0 && !std::strchr(separators, options[at - 1]))
            continue;
        std::size_t start = at + key.size();
        if (start < options.size() && (options[start] == '"' || options[start] == '\'')) {
            const std::size_t end = options.find(options[start], start + 1);
            return options.substr(start + 1, end == std::string::npos ? end : end - start - 1);
        }
        return options.substr(start, options.find_first_of(separators, start) - start);
    }
    return {};
}
#endif

// Where the program reads, and why. Measured with strace over customers served on X11 (with the
// screen reader's bridge, and with a desktop's home: an X cookie, user fonts, GTK's settings under
// GNOME, KDE's theme, IBus) and on Wayland. A place missing when the program starts is left out.
std::vector<Place> places() {
    std::vector<Place> list = {
        // The libraries and the toolkit's plugins loaded after start-up, fonts, icon and cursor
        // themes, locales, X's locale and compose tables, time zones, Mesa's settings; and the
        // programs a library starts: libdbus's dbus-launch in a session without a session bus,
        // the sanitizers' symbolizer.
        {"/usr", readRights | LANDLOCK_ACCESS_FS_EXECUTE},
        // The system's settings: the libraries' cache, fontconfig's, the local time zone, Mesa's
        // and GLVND's (read on Wayland), the machine id (D-Bus).
        {"/etc", readRights},
        // fontconfig's cache of the system's fonts.
        {"/var/cache/fontconfig", readRights},
        // The machine id where libdbus looks first (Debian's D-Bus keeps a copy there).
        {"/var/lib/dbus/machine-id", LANDLOCK_ACCESS_FS_READ_FILE},
        // The process's own entries: libdbus lists its open files, GLib reads its command line,
        // the sanitizers its memory map and threads. Other processes' entries stay closed.
        {"/proc/self", readRights},
        // The folders of /proc, for the processes the program starts: libdbus's dbus-launch, in a
        // session without a session bus, lists its own open files to close them, and its
        // /proc/self is not the program's. Without that list it closes every number up to its
        // limit of open files, which took milliseconds of the start-up where that limit is high.
        // Other processes' files stay closed, and so does which files they have open: /proc asks
        // to trace a process for that, which the sandbox refuses outside itself.
        {"/proc", LANDLOCK_ACCESS_FS_READ_DIR},
        // The file systems the kernel knows, which libselinux reads when GTK loads it.
        {"/proc/filesystems", LANDLOCK_ACCESS_FS_READ_FILE},
        // Where the system sends a crashing program's core: KDE's crash handler (loaded with
        // Plasma's integration) reads it to leave a crash to systemd-coredump where that takes
        // crashes.
        {"/proc/sys/kernel/core_pattern", LANDLOCK_ACCESS_FS_READ_FILE},
        // The number of processors, which the C library reads there.
        {"/sys/devices/system/cpu", readRights},
        // Random numbers, which GLib reads there under GNOME (where Qt's GTK theme loads it).
        {"/dev/urandom", LANDLOCK_ACCESS_FS_READ_FILE},
        // The one place written to: libdbus's dbus-launch, in a session without a session bus,
        // gets it as its standard streams. Writing to it stores nothing.
        {"/dev/null", LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_WRITE_FILE},
        // Qt looks for qt.conf and plugins beside the executable.
        {executableFolder(), readRights},
    };
    // The system's data and settings folders the desktop names (fonts, icons and themes); the
    // defaults are in /usr and /etc.
    for (const std::string& folder : folders(variable("XDG_DATA_DIRS")))
        list.push_back({folder, readRights});
    for (const std::string& folder : folders(variable("XDG_CONFIG_DIRS")))
        list.push_back({folder, readRights});
    // Locales compiled elsewhere than /usr/lib/locale (the C library reads LOCPATH).
    for (const std::string& folder : folders(variable("LOCPATH")))
        list.push_back({folder, readRights});

    const std::string home = variable("HOME");
    const std::string config = baseFolder("XDG_CONFIG_HOME", home, ".config");
    const std::string data = baseFolder("XDG_DATA_HOME", home, ".local/share");
    const std::string cache = baseFolder("XDG_CACHE_HOME", home, ".cache");
    // A place in one of the user's folders; none when the folder is unknown.
    const auto in = [](const std::string& folder, const std::string& name) {
        return folder.empty() ? folder : folder + '/' + name;
    };
    // The X server's cookie, where the session keeps it (libxcb, Xlib), and the compose table
    // the session names (libxkbcommon).
    const std::string xauthority = variable("XAUTHORITY");
    list.push_back(
        {xauthority.empty() ? in(home, ".Xauthority") : xauthority, LANDLOCK_ACCESS_FS_READ_FILE});
    list.push_back({variable("XCOMPOSEFILE"), LANDLOCK_ACCESS_FS_READ_FILE});
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    // The user's own places that the toolkit's libraries read. The rest of the home folder stays
    // closed.
    const std::string userPlaces[] = {
        // X resources (Xlib).
        in(home, ".Xdefaults"),
        in(home, std::string(".Xdefaults-") + host),
        // Compose tables and keyboard layouts (libxkbcommon).
        in(home, ".XCompose"),
        in(config, "XCompose"),
        in(home, ".xkb"),
        in(config, "xkb"),
        // Fonts, their settings and caches (fontconfig).
        in(home, ".fonts"),
        in(data, "fonts"),
        in(home, ".fonts.conf"),
        in(home, ".fonts.conf.d"),
        in(config, "fontconfig"),
        in(home, ".fontconfig"),
        in(cache, "fontconfig"),
        // Icon and cursor themes (Qt, libXcursor).
        in(home, ".icons"),
        in(data, "icons"),
        // Mesa's settings (read on Wayland).
        in(home, ".drirc"),
        // Qt's logging rules; the desktop's theme, read by Qt's KDE theme and by its GTK theme
        // plugin under GNOME; the address of the IBus input method's bus (Qt's IBus plugin).
        in(config, "QtProject"),
        in(config, "kdeglobals"),
        in(config, "gtk-3.0"),
        in(config, "ibus"),
        // GNOME's settings (its colour scheme, fonts and text size), which Qt's GTK theme reads
        // through GSettings from dconf's database. The folder, since dconf replaces the file.
        in(config, "dconf"),
        // Plasma's settings that its integration of Qt programs reads: the title bar's buttons
        // (kwinrc), the mouse's (double-click time, cursor theme), the Breeze style's, and the
        // settings Plasma keeps for this program by its name (its own colour scheme).
        in(config, "kwinrc"),
        in(config, "kcminputrc"),
        in(config, "breezerc"),
        in(config, std::string(program_invocation_short_name) + "rc"),
    };
    for (const std::string& place : userPlaces)
        list.push_back({place, readRights});
#ifdef NALEYKA_LEAK_CHECKED
    // The sanitizer build's leak suppressions, read at exit.
    list.push_back({leakSuppressions(), LANDLOCK_ACCESS_FS_READ_FILE});
#endif
    return list;
}

// The TCP port of the X server the display names, when it is reached over TCP ("host:N", as over
// ssh -X or from a thin client), else 0. A display without a host, "unix:N" or "unix/...:N" is a
// local socket.
std::uint64_t displayPort() {
    std::string display = variable("DISPLAY");
    if (display.empty() || display.front() == '/')
        return 0;
    const std::size_t slash = display.find('/');
    if (slash != std::string::npos) {
        if (display.compare(0, slash, "unix") == 0)
            return 0;
        display.erase(0, slash + 1);
    }
    const std::size_t colon = display.rfind(':');
    // No host, or DECnet's "host::N".
    if (colon == std::string::npos || colon == 0 || display[colon - 1] == ':' ||
        display.compare(0, colon, "unix") == 0)
        return 0;
    std::uint64_t number = 0;
    std::size_t at = colon + 1;
    for (; at < display.size() && display[at] >= '0' && display[at] <= '9'; ++at) {
        number = number * 10 + static_cast<std::uint64_t>(display[at] - '0');
        if (number > 65535 - 6000)
            return 0;
    }
    if (at == colon + 1 || (at < display.size() && display[at] != '.'))
        return 0;
    return 6000 + number;
}

void complain(const char* what) {
    std::fprintf(stderr, "%s: the sandbox: %s: %s\n", program_invocation_short_name, what,
                 std::strerror(errno));
}

// Allows a place, with the rights the ruleset handles that apply to it. A place that is missing is
// skipped: the program does not need what is not there.
void allow(int ruleset, const Place& place, std::uint64_t handled) {
    if (place.path.empty())
        return;
    const int fd = open(place.path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat status;
    std::uint64_t access = place.access & handled;
    if (fstat(fd, &status) == 0 && !S_ISDIR(status.st_mode))
        access &= fileRights;
    landlock_path_beneath_attr rule = {};
    rule.allowed_access = access;
    rule.parent_fd = fd;
    if (access &&
        syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) != 0)
        complain(place.path.c_str());
    close(fd);
}

} // namespace

int Sandbox::kernelAbi() {
    const long abi =
        syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return abi > 0 ? static_cast<int>(abi) : 0;
}

int Sandbox::restrictProcess(int abi) {
    const int applied = std::min({abi, kernelAbi(), newestAbi});
    if (applied < 1)
        return 0;
    RulesetAttributes attributes;
    std::uint32_t restrictFlags = 0;
    for (const Tier& tier : tiers) {
        if (tier.abi > applied)
            break;
        attributes.handledAccessFs |= tier.fs;
        attributes.handledAccessNet |= tier.net;
        attributes.scoped |= tier.scoped;
        restrictFlags |= tier.restrictFlags;
    }
    const long ruleset = syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0);
    if (ruleset < 0) {
        complain("creating the ruleset");
        return 0;
    }
    const int fd = static_cast<int>(ruleset);
    for (const Place& place : places())
        allow(fd, place, attributes.handledAccessFs);
    if (const std::uint64_t port = displayPort(); port && attributes.handledAccessNet) {
        NetPortAttributes rule;
        rule.allowedAccess = LANDLOCK_ACCESS_NET_CONNECT_TCP;
        rule.port = port;
        if (syscall(SYS_landlock_add_rule, fd, netPortRule, &rule, 0) != 0)
            complain("the X server's port");
    }
    // Without privileges, a process may restrict itself only once it can gain none by running a
    // set-user-ID program; it then cannot.
    const bool restricted = prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                            syscall(SYS_landlock_restrict_self, fd, restrictFlags) == 0;
    if (!restricted)
        complain("restricting the program");
    else
        // Mesa keeps the shaders it compiles in the user's cache folder, which the program may no
        // longer write: told not to try, it neither fails at it nor says so at every start.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    close(fd);
    return restricted ? applied : 0;
}
