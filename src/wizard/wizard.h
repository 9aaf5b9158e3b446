#pragma once

#include <QChar>

class QObject;
class View;

// The four-step wizard: the step `etap` and its three commands, each the click handler of one
// push button. A ConversionError or OverflowError raised by a command leaves it with the wizard
// and the view as they were before that point.
class Wizard {
public:
    explicit Wizard(View& view);

    // The user's decimal separator, used to read the amount and to show numbers.
    void setSeparator(QChar separator) { separator_ = separator; }
    QChar separator() const { return separator_; }

    int etap = 0;

    void nextClick(QObject* sender = nullptr);
    void nazadClick(QObject* sender = nullptr);
    void anulirClick(QObject* sender = nullptr);

private:
    // Moves from the step the wizard is on to another, showing what that step shows.
    void enterStep(int step);
    void setNextCaption(const QString& caption);
    void enableBackAndCancel(bool enabled);

    View& view_;
    QChar separator_ = QLatin1Char('.');
};
