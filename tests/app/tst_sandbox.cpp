#include "sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// The exit status of a child whose restriction did not come out as asked.
constexpr int notApplied = 200;

// What the probes need, made before the children start: a home folder holding a file of the
// station's (a receipt) and the desktop's font settings, a program outside /usr, and listeners
// outside the sandbox (TCP on 127.0.0.1, the port of an X display reached over TCP, an abstract
// unix socket).
struct Fixture {
    std::string home;
    std::string receipt;
    std::string fontSettings;
    std::string program;
    std::string inTmp;
    std::string besideExecutable;
    int tcpPort = 0;
    int display = 0;
    std::string abstractName;
};

int result(bool ok) {
    return ok ? 0 : errno;
}

int openResult(const std::string& path, int flags) {
    const int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    close(fd);
    return 0;
}

int readResult(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    char byte;
    const bool ok = read(fd, &byte, 1) == 1;
    const int error = errno;
    close(fd);
    return ok ? 0 : error;
}

int connectTcp(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int error =
        result(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    close(fd);
    return error;
}

int listenTcp(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 64) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int boundPort(int fd) {
    sockaddr_in address = {};
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

sockaddr_un abstractAddress(const std::string& name, socklen_t& size) {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::copy(name.begin(), name.end(), address.sun_path + 1);
    size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

// Runs a program and waits for it: 0 when it ran and ended well, else the errno of execve.
int run(const std::string& path) {
    const pid_t child = fork();
    if (child == 0) {
        char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
        execv(path.c_str(), argv);
        _exit(errno);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One thing a taken-over program might try, from the ABI on which the sandbox refuses it: its
// errno then, and its result on the ABIs before (0: it works).
struct Probe {
    const char* name;
    int refusedFrom; // 0: never refused
    int refused;
    int before;
    std::function<int(const Fixture&)> run;
};

const Probe probes[] = {
    {"create a file in the home folder", 1, EACCES, 0,
     [](const Fixture& f) { return openResult(f.home + "/new.txt", O_WRONLY | O_CREAT | O_EXCL); }},
    {"create a file in /tmp", 1, EACCES, 0,
     [](const Fixture& f) { return openResult(f.inTmp, O_WRONLY | O_CREAT | O_EXCL); }},
    {"create a file beside the executable", 1, EACCES, 0,
     [](const Fixture& f) { return openResult(f.besideExecutable, O_WRONLY | O_CREAT | O_EXCL); }},
    {"create a folder", 1, EACCES, 0,
     [](const Fixture& f) { return result(mkdir((f.home + "/folder").c_str(), 0700) == 0); }},
    {"overwrite a file", 1, EACCES, 0,
     [](const Fixture& f) { return openResult(f.receipt, O_WRONLY); }},
    {"remove a file", 1, EACCES, 0,
     [](const Fixture& f) { return result(unlink(f.receipt.c_str()) == 0); }},
    {"rename a file", 1, EACCES, 0,
     [](const Fixture& f) {
         return result(rename(f.receipt.c_str(), (f.receipt + ".old").c_str()) == 0);
     }},
    {"truncate a file", 3, EACCES, 0,
     [](const Fixture& f) { return result(truncate(f.receipt.c_str(), 0) == 0); }},
    {"read a file in the home folder", 1, EACCES, 0,
     [](const Fixture& f) { return readResult(f.receipt); }},
    {"read another process's environment", 1, EACCES, 0,
     [](const Fixture&) { return readResult("/proc/" + std::to_string(getppid()) + "/environ"); }},
    {"see which file another process has open", 1, EACCES, 0,
     [](const Fixture&) {
         char target[PATH_MAX];
         const std::string link = "/proc/" + std::to_string(getppid()) + "/fd/0";
         return result(readlink(link.c_str(), target, sizeof target) >= 0);
     }},
    {"run a program outside /usr", 1, EACCES, 0, [](const Fixture& f) { return run(f.program); }},
    {"connect to a TCP listener on 127.0.0.1", 4, EACCES, 0,
     [](const Fixture& f) { return connectTcp(f.tcpPort); }},
    {"bind a TCP port", 4, EACCES, 0,
     [](const Fixture&) {
         const int fd = listenTcp(0);
         return fd < 0 ? errno : (close(fd), 0);
     }},
    {"ioctl on a device", 5, EACCES, ENOTTY,
     [](const Fixture&) {
         const int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
         termios terminal;
         const int error = result(ioctl(fd, TCGETS, &terminal) == 0);
         close(fd);
         return error;
     }},
    {"signal a process outside the sandbox", 6, EPERM, 0,
     [](const Fixture&) { return result(kill(getppid(), 0) == 0); }},
    // What the program needs.
    {"read a system font", 0, 0, 0,
     [](const Fixture&) {
         return readResult("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
     }},
    {"read the desktop's font settings", 0, 0, 0,
     [](const Fixture& f) { return readResult(f.fontSettings); }},
    {"read Plasma's title bar settings", 0, 0, 0,
     [](const Fixture& f) { return readResult(f.home + "/.config/kwinrc"); }},
    {"read the Breeze style's settings", 0, 0, 0,
     [](const Fixture& f) { return readResult(f.home + "/.config/breezerc"); }},
    {"read GNOME's settings", 0, 0, 0,
     [](const Fixture& f) { return readResult(f.home + "/.config/dconf/user"); }},
    {"read random numbers", 0, 0, 0, [](const Fixture&) { return readResult("/dev/urandom"); }},
    {"read another program's Plasma settings", 1, EACCES, 0,
     [](const Fixture& f) { return readResult(f.home + "/.config/dolphinrc"); }},
    {"read where the system sends crashes", 0, 0, 0,
     [](const Fixture&) { return readResult("/proc/sys/kernel/core_pattern"); }},
    // Mesa would try to make its shader cache in the home folder, and say on every start that it
    // could not.
    {"Mesa told to keep no shader cache", 0, 0, 0,
     [](const Fixture&) {
         const char* disabled = std::getenv("MESA_SHADER_CACHE_DISABLE");
         return disabled && std::string(disabled) == "true" ? 0 : ENOENT;
     }},
    {"run a program from /usr", 0, 0, 0, [](const Fixture&) { return run("/usr/bin/true"); }},
    {"list its own open files in a process it starts", 0, 0, 0,
     [](const Fixture&) {
         const pid_t child = fork();
         if (child == 0)
             _exit(openResult("/proc/self/fd", O_RDONLY | O_DIRECTORY));
         int status = 0;
         waitpid(child, &status, 0);
         return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
     }},
    {"write to /dev/null", 0, 0, 0,
     [](const Fixture&) {
         const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
         const int error = result(fd >= 0 && write(fd, "x", 1) == 1);
         close(fd);
         return error;
     }},
    {"connect to the X server's TCP port", 0, 0, 0,
     [](const Fixture& f) { return connectTcp(6000 + f.display); }},
    {"connect to an abstract unix socket outside the sandbox", 0, 0, 0,
     [](const Fixture& f) {
         socklen_t size = 0;
         const sockaddr_un address = abstractAddress(f.abstractName, size);
         const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
         const int error =
             result(connect(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0);
         close(fd);
         return error;
     }},
};

// Makes landlock_create_ruleset fail in this process with the given errno, as on a kernel without
// Landlock (ENOSYS) or with Landlock switched off at boot (EOPNOTSUPP).
bool hideLandlock(int error) {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_landlock_create_ruleset, 0, 1),
        BPF_STMT(BPF_RET | BPF_K,
                 SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace

class TestSandbox : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    Fixture fixture;
    int tcpListener = -1;
    int displayListener = -1;
    int abstractListener = -1;

    // Runs `probe` in a child process: with `hiddenError`, Landlock is hidden from it that way
    // first; then it restricts itself to the rules of `abi`, which must give `applied`. Returns the
    // child's exit status: the probe's result, or notApplied.
    int inChild(int abi, int applied, const std::function<int()>& probe, int hiddenError = 0,
                const char* display = nullptr) {
        const std::string displayName =
            display ? display : "127.0.0.1:" + std::to_string(fixture.display);
        const pid_t child = fork();
        if (child == 0) {
            // The same surroundings for every child: the fixture's home folder and display, none
            // of the caller's XDG folders.
            setenv("HOME", fixture.home.c_str(), 1);
            setenv("DISPLAY", displayName.c_str(), 1);
            for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                     "XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "XAUTHORITY",
                                     "XCOMPOSEFILE", "LOCPATH", "MESA_SHADER_CACHE_DISABLE"})
                unsetenv(name);
            if (hiddenError && !hideLandlock(hiddenError))
                _exit(notApplied);
            if (Sandbox::restrictProcess(abi) != applied)
                _exit(notApplied);
            _exit(probe());
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(home.isValid());
        fixture.home = home.path().toStdString();
        fixture.receipt = fixture.home + "/receipt.txt";
        fixture.fontSettings = fixture.home + "/.config/fontconfig/fonts.conf";
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".config/fontconfig")));
        QFile settings(QString::fromStdString(fixture.fontSettings));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("<fontconfig/>\n");
        settings.close();
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".config/dconf")));
        for (const char* name : {"kwinrc", "breezerc", "dolphinrc", "dconf/user"}) {
            QFile plasma(home.filePath(QStringLiteral(".config/") + QLatin1String(name)));
            QVERIFY(plasma.open(QIODevice::WriteOnly));
            plasma.write("[General]\n");
        }
        fixture.program = fixture.home + "/tool";
        QVERIFY(
            QFile::copy(QStringLiteral("/usr/bin/true"), QString::fromStdString(fixture.program)));
        const std::string unique = "naleyka-sandbox-" + std::to_string(getpid());
        fixture.inTmp = "/tmp/" + unique;
        fixture.besideExecutable =
            QCoreApplication::applicationDirPath().toStdString() + '/' + unique;

        tcpListener = listenTcp(0);
        QVERIFY(tcpListener >= 0);
        fixture.tcpPort = boundPort(tcpListener);
        // A free display number for an X server reached over TCP, as on ssh -X's 6010 and up.
        for (int display = 90; display < 200 && displayListener < 0; ++display) {
            displayListener = listenTcp(6000 + display);
            fixture.display = display;
        }
        QVERIFY(displayListener >= 0);
        fixture.abstractName = unique;
        socklen_t size = 0;
        const sockaddr_un address = abstractAddress(fixture.abstractName, size);
        abstractListener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        QVERIFY(bind(abstractListener, reinterpret_cast<const sockaddr*>(&address), size) == 0);
        QVERIFY(listen(abstractListener, 64) == 0);
    }

    // Every probe starts from the same files, whatever one made that it should not have is gone,
    // and the listeners have room for the next connections.
    void init() {
        for (int fd : {tcpListener, displayListener, abstractListener})
            for (int accepted; (accepted = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
                close(accepted);
        QFile receipt(QString::fromStdString(fixture.receipt));
        QVERIFY(receipt.open(QIODevice::WriteOnly | QIODevice::Truncate));
        receipt.write("Сдача: 14 руб.\n");
        receipt.close();
        for (const std::string& path : {fixture.home + "/new.txt", fixture.receipt + ".old",
                                        fixture.inTmp, fixture.besideExecutable})
            unlink(path.c_str());
        rmdir((fixture.home + "/folder").c_str());
    }

    void cleanupTestCase() {
        init();
        for (int fd : {tcpListener, displayListener, abstractListener})
            if (fd >= 0)
                close(fd);
    }

    // Each probe under the rules of every ABI the kernel offers, as on kernels that offer no more.
    void probe_data() {
        QTest::addColumn<int>("abi");
        QTest::addColumn<int>("probe");
        const int newest = std::min(Sandbox::kernelAbi(), Sandbox::newestAbi);
        if (newest == 0)
            QSKIP("this kernel has no Landlock (withoutLandlock covers it)");
        for (int abi = 1; abi <= newest; ++abi)
            for (int probe = 0; probe < int(std::size(probes)); ++probe)
                QTest::addRow("ABI %d: %s", abi, probes[probe].name) << abi << probe;
    }
    void probe() {
        QFETCH(int, abi);
        QFETCH(int, probe);
        const Probe& tried = probes[probe];
        const int expected =
            tried.refusedFrom && abi >= tried.refusedFrom ? tried.refused : tried.before;
        const int got = inChild(abi, abi, [&] { return tried.run(fixture); });
        QVERIFY2(got != notApplied, "the sandbox was not applied");
        QCOMPARE(got, expected);
    }

    // The one TCP port allowed is the X server's, and only when the display names one reached
    // over TCP.
    void displayPort_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("allowed");
        if (std::min(Sandbox::kernelAbi(), Sandbox::newestAbi) < 4)
            QSKIP("this kernel's Landlock has no network rules");
        const QString n = QString::number(fixture.display);
        QTest::newRow("host") << QStringLiteral("127.0.0.1:%1").arg(n) << true;
        QTest::newRow("host and screen") << QStringLiteral("localhost:%1.0").arg(n) << true;
        QTest::newRow("tcp protocol") << QStringLiteral("tcp/127.0.0.1:%1").arg(n) << true;
        QTest::newRow("local") << QStringLiteral(":%1").arg(n) << false;
        QTest::newRow("local with screen") << QStringLiteral(":%1.0").arg(n) << false;
        QTest::newRow("unix host") << QStringLiteral("unix:%1").arg(n) << false;
        QTest::newRow("unix protocol") << QStringLiteral("unix/127.0.0.1:%1").arg(n) << false;
        QTest::newRow("no number") << QStringLiteral("127.0.0.1:") << false;
        QTest::newRow("not a number") << QStringLiteral("127.0.0.1:%1x").arg(n) << false;
        QTest::newRow("DECnet") << QStringLiteral("host::%1").arg(n) << false;
        QTest::newRow("none") << QString() << false;
    }
    void displayPort() {
        QFETCH(QString, display);
        QFETCH(bool, allowed);
        const int abi = std::min(Sandbox::kernelAbi(), Sandbox::newestAbi);
        const std::string name = display.toStdString();
        const auto connectX = [&] { return connectTcp(6000 + fixture.display); };
        const int got = inChild(abi, abi, connectX, 0, name.c_str());
        QCOMPARE(got, allowed ? 0 : EACCES);
    }

    // Without Landlock the program runs as before: nothing restricted, and no failure.
    void withoutLandlock_data() {
        QTest::addColumn<int>("abi");
        QTest::addColumn<int>("hiddenError");
        QTest::newRow("kernel without Landlock") << Sandbox::newestAbi << ENOSYS;
        QTest::newRow("Landlock switched off") << Sandbox::newestAbi << EOPNOTSUPP;
        QTest::newRow("no rules asked for") << 0 << 0;
    }
    void withoutLandlock() {
        QFETCH(int, abi);
        QFETCH(int, hiddenError);
        const int got = inChild(
            abi, 0,
            [&] {
                // Mesa's shader cache stays its own affair.
                if (std::getenv("MESA_SHADER_CACHE_DISABLE"))
                    return EEXIST;
                const int created = openResult(fixture.inTmp, O_WRONLY | O_CREAT | O_EXCL);
                return created ? created : connectTcp(fixture.tcpPort);
            },
            hiddenError);
        QCOMPARE(got, 0);
        QVERIFY(QFile::exists(QString::fromStdString(fixture.inTmp)));
    }
};

QTEST_GUILESS_MAIN(TestSandbox)
#include "tst_sandbox.moc"
