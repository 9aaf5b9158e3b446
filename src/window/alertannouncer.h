#pragma once

#include <QObject>

class QEvent;
class QWidget;

// Announces a box to screen readers each time it shows, the way the toolkit's own message boxes
// do (an Alert event), so that its text is spoken at once. A child of the box it watches.
class AlertAnnouncer : public QObject {
    Q_OBJECT

public:
    explicit AlertAnnouncer(QWidget* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* box_;
};
