#pragma once

#include "purchase/obsl.h"

// A purchase without a card.
class obsln : public obsl {
public:
    obsln(View& view, QChar separator);
    void raschet() override;
};
