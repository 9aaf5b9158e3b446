#pragma once

class QObject;
class Wizard;
class WindowView;

// Every way to a wizard command (its button, its menu item, a click from code) passes through
// here: a failure raised inside the command ends the command there and is reported in the error
// box, so that none ever reaches Qt's event loop, which cannot carry an exception.
class FailureBoundary {
public:
    using Command = void (Wizard::*)(QObject* sender);

    explicit FailureBoundary(Wizard& wizard, WindowView& view);

    void run(Command command, QObject* sender);

private:
    Wizard& wizard_;
    WindowView& view_;
};
