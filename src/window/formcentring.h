#pragma once

#include <QObject>
#include <QSize>

class QScrollArea;

// A window larger than the form in both directions, as a kiosk's full screen or a desktop's
// maximised window makes it, would show the designed form small in its top-left corner. There the
// form keeps its designed size and stands in the middle of the window, in its own colour all round.
// Otherwise the window shows the form as designed: at the designed size exactly, growing with a
// window larger in one direction only, and from its top-left corner with scroll bars in a smaller
// one. The window's size alone decides: the watcher follows every resize of the scroll area.
class FormCentring : public QObject {
    Q_OBJECT

public:
    // Watches the scroll area whose widget is the form, designed at `designed`.
    FormCentring(QScrollArea& scroll, QSize designed);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QScrollArea& scroll_;
    const QSize designed_;
    bool centred_ = false;
};
