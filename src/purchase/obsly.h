#pragma once

#include "purchase/obsl.h"

// A purchase with the discount card: 10 % off the price, the client's names on the receipt.
class obsly : public obsl {
public:
    obsly(View& view, QChar separator);
    void raschet() override;

    QString fam;    // surname
    QString im;     // first name
    QString otch;   // patronymic
    Decimal cenask; // price of one litre with the discount
};
