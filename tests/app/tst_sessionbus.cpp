#include "sessionbus.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

// When libdbus would run dbus-launch: the runtime folder holds, as `bus`, nothing, the user's bus
// socket, or something libdbus passes over.
class TestSessionBus : public QObject {
    Q_OBJECT

    // Makes a listening unix socket at the path; false when the path is too long for one.
    static bool makeSocket(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (static_cast<std::size_t>(name.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const bool made =
            fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            close(fd);
        return made;
    }

private Q_SLOTS:
    void wouldAutolaunch_data() {
        QTest::addColumn<QByteArray>("address"); // "-" for unset
        QTest::addColumn<QString>("runtime");    // "-" for unset, "dir" for the temporary folder
        QTest::addColumn<QString>("bus");        // what the folder holds as `bus`
        QTest::addColumn<bool>("autolaunch");
        QTest::newRow("no address, no runtime folder") << QByteArray("-") << "-"
                                                       << "" << true;
        QTest::newRow("empty address, no runtime folder") << QByteArray("") << "-"
                                                          << "" << true;
        QTest::newRow("no address, nothing in the folder") << QByteArray("-") << "dir"
                                                           << "" << true;
        QTest::newRow("no address, the user's bus") << QByteArray("-") << "dir"
                                                    << "socket" << false;
        QTest::newRow("empty address, the user's bus") << QByteArray("") << "dir"
                                                       << "socket" << false;
        QTest::newRow("no address, a file named bus") << QByteArray("-") << "dir"
                                                      << "file" << true;
        QTest::newRow("no address, a folder named bus") << QByteArray("-") << "dir"
                                                        << "folder" << true;
        QTest::newRow("no address, a link to a socket") << QByteArray("-") << "dir"
                                                        << "link" << true;
        QTest::newRow("address given, nothing in the folder")
            << QByteArray("unix:path=/run/user/1000/bus") << "dir"
            << "" << false;
        QTest::newRow("address given, no runtime folder")
            << QByteArray("unix:path=/run/user/1000/bus") << "-"
            << "" << false;
        QTest::newRow("the disabled address") << QByteArray(SessionBus::noBus) << "-"
                                              << "" << false;
    }
    void wouldAutolaunch() {
        QFETCH(QByteArray, address);
        QFETCH(QString, runtime);
        QFETCH(QString, bus);
        QFETCH(bool, autolaunch);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("bus"));
        if (bus == QLatin1String("socket")) {
            if (!makeSocket(path))
                QSKIP("the temporary folder's path is too long for a unix socket");
        } else if (bus == QLatin1String("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (bus == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (bus == QLatin1String("link")) {
            const QString target = dir.filePath(QStringLiteral("elsewhere"));
            if (!makeSocket(target))
                QSKIP("the temporary folder's path is too long for a unix socket");
            QVERIFY(QFile::link(target, path));
        }
        const QByteArray folder =
            runtime == QLatin1String("dir") ? QFile::encodeName(dir.path()) : QByteArray();
        QCOMPARE(SessionBus::wouldAutolaunch(address == "-" ? nullptr : address.constData(),
                                             runtime == QLatin1String("-") ? nullptr
                                                                           : folder.constData()),
                 autolaunch);
    }
};

QTEST_GUILESS_MAIN(TestSessionBus)
#include "tst_sessionbus.moc"
