#pragma once

#include "purchase/decimal.h"

#include <QChar>
#include <QString>
#include <QStringList>

class View;

// One customer's purchase while it is settled. Created from what the window shows at that moment
// (the grade and the amount), settled once by raschet(), then destroyed.
class obsl {
public:
    virtual ~obsl() = default;
    obsl(const obsl&) = delete;
    obsl& operator=(const obsl&) = delete;

    // Settles the purchase and shows the receipt; returns when the receipt box is closed.
    virtual void raschet() = 0;

    // The receipt: its lines in order, each followed by CR LF.
    QString receiptText() const;

    QStringList spisok; // receipt lines, empty until settlement
    QString marka;      // grade label
    double cena = 0;    // price of one litre, roubles
    double summa = 0;   // amount paid, roubles
    Decimal litr;       // whole litres sold
    Decimal sdacha;     // change, roubles

protected:
    // Reads the grade and the amount through the view; throws ConversionError or OverflowError.
    obsl(View& view, QChar separator);

    // A number as the receipt shows it.
    QString shown(const Decimal& value) const;
    QString shown(double value) const;

    // Whole litres at the given price and the change truncated to kopecks, from the amount's
    // shown value.
    void settleAt(const Decimal& price);

    View& view_;
    QChar separator_;
};
