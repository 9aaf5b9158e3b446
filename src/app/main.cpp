#include "Unit1.h"
#include "apptitle.h"
#include "messagebox.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);

    // Every box carries the application title, taken from the executable's name. Qt's display
    // name stays unset: on Linux Qt would append it to the main window's caption.
    const QString title = applicationTitle(QCoreApplication::applicationFilePath());
    MessageBox::setTitle(title);
    if (!title.isEmpty())
        QCoreApplication::setApplicationName(title);

    // Its creation resets the wizard to the first page before the window is shown.
    TForm1 Form1;
    Form1.show();
    QApplication::exec();
    return 0;
}
