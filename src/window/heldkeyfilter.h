#pragma once

#include <QObject>

// One press of Enter or Space on a push button is one command, however long the key stays down.
// Qt's buttons click at every repeat of a held Enter (Space they click once, as it is released,
// if Qt knows its repeats for what they are), and a key's release can come late: on a busy machine
// the system handed one on 680 ms after its press, and its repeat at 500 ms closed the receipt
// that the press had opened, before anyone could read it; closed by Enter, the next repeat would
// have opened it again. Installed on the main window's command buttons and on each box's button,
// it drops the repeats of those keys there, those that Qt marks as repeats and those an X server
// sends that it does not.
class HeldKeyFilter : public QObject {
    Q_OBJECT

public:
    explicit HeldKeyFilter(QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The last release of Enter or Space that reached a button watched here: its key and its time.
    int releasedKey_ = 0;
    quint64 releasedAt_ = 0;
};
