#pragma once

#include <QProxyStyle>

// The window's tooltip timing: a hint wakes 500 ms after the mouse comes to rest on its control,
// and for 2500 ms after one has shown, the next control's hint shows at once.
class HintStyle : public QProxyStyle {
    Q_OBJECT

public:
    static constexpr int wakeUpDelay = 500;
    static constexpr int fallAsleepDelay = 2500;

    // Draws like the application's style.
    explicit HintStyle(QObject* parent = nullptr);

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
