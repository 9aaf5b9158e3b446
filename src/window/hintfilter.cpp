#include "hintfilter.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

HintFilter::HintFilter(QObject* parent) : QObject(parent) {}

bool HintFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return false;
    auto* control = qobject_cast<QWidget*>(watched);
    if (control == nullptr)
        return false;
    if (!control->isEnabled() || control->toolTip().isEmpty()) {
        // Ignored, so that Qt does not count it as a shown tooltip and the next control's hint
        // still waits for its delay.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    QToolTip::showText(help->globalPos(), control->toolTip(), control, QRect(), showTime);
    event->accept();
    return true;
}
