#pragma once

#include <QObject>

class QEvent;
class QWidget;
class Wizard;

// The wizard reads and shows amounts with the user's decimal separator, which the user's settings
// may change while the program runs: it is read from the system's locale when this is made, and
// again whenever Qt announces a change of the locale to the window. "." when none can be read.
class SeparatorWatch : public QObject {
    Q_OBJECT

public:
    explicit SeparatorWatch(QWidget& window, Wizard& wizard);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void read();

    Wizard& wizard_;
};
