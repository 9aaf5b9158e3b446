#pragma once

#include <QObject>

// Shows a control's own hint as its tooltip for a fixed time, and none at all while the control
// is disabled (Qt would show it on a disabled control too). Installed on every hinted control.
class HintFilter : public QObject {
    Q_OBJECT

public:
    static constexpr int showTime = 2500;

    explicit HintFilter(QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;
};
