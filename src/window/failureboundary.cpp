#include "failureboundary.h"

#include "purchase/failure.h"
#include "windowview.h"
#include "wizard/wizard.h"

FailureBoundary::FailureBoundary(Wizard& wizard, WindowView& view) : wizard_(wizard), view_(view) {}

void FailureBoundary::run(Command command, QObject* sender) {
    try {
        (wizard_.*command)(sender);
    } catch (const Failure& failure) {
        view_.showError(failure.message());
    }
}
