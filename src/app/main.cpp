#include "Unit1.h"
#include "apptitle.h"
#include "messagebox.h"
#include "sandbox.h"
#include "sessionbus.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    // Nothing is stored and nothing goes out, and the kernel holds the program to it (sandbox.h).
    // First of all, while this is the only thread: the restriction binds the calling thread and
    // the threads it starts afterwards, not those already running.
    Sandbox::restrictProcess();
    // Without a session bus the toolkit would have libdbus run dbus-launch, and wait for it,
    // while the window is built (sessionbus.h); the program goes on without the bus at once.
    SessionBus::preventAutolaunch();
    QApplication application(argc, argv);

    // Every box carries the application title, taken from the executable's name. Qt's display
    // name stays unset: on Linux Qt would append it to the main window's caption.
    const QString title = applicationTitle(QCoreApplication::applicationFilePath());
    MessageBox::setTitle(title);
    if (!title.isEmpty())
        QCoreApplication::setApplicationName(title);
    // The menu's icon on every window, the boxes included, from the PNGs compiled in. On Wayland
    // the windows are tied to the desktop entry by its name; X11 desktops use its StartupWMClass.
    QIcon icon;
    for (const int size : {NALEYKA_ICON_SIZES})
        icon.addFile(QStringLiteral(":/icons/%1x%1/apps/" NALEYKA_APP_ID ".png").arg(size),
                     QSize(size, size));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral(NALEYKA_APP_ID));

    // Its creation resets the wizard to the first page before the window is shown.
    TForm1 Form1;
    Form1.show();
    QApplication::exec();
    return 0;
}
