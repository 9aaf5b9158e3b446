#pragma once

#include <QProxyStyle>

// Alt starts the menu bar's keyboard navigation, as it does on Windows and under Qt's own styles,
// whatever the desktop's style says: the menu has no mnemonics, so under a style that leaves Alt
// without that role (Plasma's Breeze) no key would reach the menu bar at all. Draws like the
// style it wraps.
class MenuBarStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Takes `base` over; without one, wraps a fresh instance of the application's style.
    explicit MenuBarStyle(QStyle* base = nullptr, QObject* parent = nullptr);

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
