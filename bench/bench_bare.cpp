// The yardstick of the start-up benchmark (bench/startup): the barest Qt Widgets main window with a
// menu bar, at the main window's size, so that what the toolkit itself costs can be told apart
// from what the program adds.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Налейка"));
    window.menuBar()->addMenu(QStringLiteral("Файл"))->addAction(QStringLiteral("Выход"));
    window.menuBar()->addAction(QStringLiteral("Справка"));
    window.resize(408, 338);
    window.show();
    return QApplication::exec();
}
