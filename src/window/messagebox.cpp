#include "messagebox.h"

#include "alertannouncer.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <utility>

namespace {

QString& boxTitle() {
    static QString title;
    return title;
}

MessageBox::Presenter& presenter() {
    static MessageBox::Presenter p;
    return p;
}

// The text's own line breaks, whichever of CR LF, LF or CR it uses.
QStringList paragraphs(const QString& text) {
    QString unified = text;
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return unified.split(QLatin1Char('\n'));
}

// Greedy breaking of one paragraph at blanks. Each piece is a run of blanks and the word after
// it; the blanks at a break are dropped, the paragraph's leading blanks are kept.
void breakParagraph(const QString& paragraph, const QFontMetrics& metrics, int maxWidth,
                    QStringList& out) {
    QString line;
    bool lineStarted = false;
    qsizetype pos = 0;
    const qsizetype n = paragraph.size();
    while (pos < n) {
        const qsizetype start = pos;
        while (pos < n && paragraph.at(pos) == QLatin1Char(' '))
            ++pos;
        const qsizetype wordStart = pos;
        while (pos < n && paragraph.at(pos) != QLatin1Char(' '))
            ++pos;
        const QString piece = paragraph.mid(start, pos - start);
        const QString word = paragraph.mid(wordStart, pos - wordStart);
        if (!lineStarted) {
            line = piece;
            lineStarted = true;
        } else if (metrics.horizontalAdvance(line + piece) <= maxWidth) {
            line += piece;
        } else if (!word.isEmpty()) {
            out.append(line);
            line = word;
        }
        // Trailing blanks that do not fit are dropped with the break they would have caused.
    }
    out.append(line);
}

const QString dashes = QString(27, QLatin1Char('-'));
const QString crlf = QStringLiteral("\r\n");

} // namespace

MessageBox::MessageBox(const QString& message, Icon icon, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      message_(message), icon_(icon) {
    setWindowTitle(title());
    setModal(true);
    setWindowModality(Qt::ApplicationModal);

    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(false);
    label_->setTextInteractionFlags(Qt::NoTextInteraction);
    label_->setFont(QApplication::font("QMessageBoxLabel"));

    const QScreen* screen = targetScreen(parent);
    maxLineWidth_ = screen ? screen->geometry().width() / 2 : 512;
    lines_ = breakLines(message_, QFontMetrics(label_->font()), maxLineWidth_);
    label_->setText(lines_.join(QLatin1Char('\n')));

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
    // The one button is the cancel button as well: both end the box the same way.
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    auto* textRow = new QHBoxLayout;
    if (icon_ == Icon::Stop) {
        auto* iconLabel = new QLabel(this);
        iconLabel->setObjectName(QStringLiteral("icon"));
        const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        iconLabel->setPixmap(
            style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(side));
        iconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        textRow->addWidget(iconLabel, 0, Qt::AlignTop);
        textRow->addSpacing(12);
    }
    textRow->addWidget(label_, 1, Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(textRow);
    layout->addSpacing(8);
    layout->addWidget(ok_, 0, Qt::AlignHCenter);
    // Fixed size: the window manager offers no resizing.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A word wider than the screen (a pasted amount, say) would push the button and the close
    // box off the screen: the box stays on it, and what does not fit is cut off at its edge.
    if (screen) {
        const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
        const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
        const QSize room =
            screen->availableGeometry().size() - QSize(2 * frame, titleBar + 2 * frame);
        const QSize over = (sizeHint() - room).expandedTo(QSize(0, 0));
        if (!over.isNull())
            label_->setMaximumSize(label_->sizeHint() - over);
    }

    new AlertAnnouncer(this);
    ok_->setFocus();
}

QString MessageBox::copyText() const {
    QString body;
    const QStringList parts = paragraphs(message_);
    for (const QString& part : parts)
        body += part + crlf;
    return dashes + crlf + windowTitle() + crlf + dashes + crlf + body + dashes + crlf +
           QStringLiteral("OK   ") + crlf + dashes + crlf;
}

void MessageBox::run() {
    // A command chosen on the menu bar with the keyboard runs while the bar still holds the
    // focus; left so, the bar would not give it back after the box, and the window would be left
    // with no focused control. End the bar's keyboard navigation first, as a menu's own loop ends
    // before its command runs: the focus goes back to the control that had it.
    if (auto* bar = qobject_cast<QMenuBar*>(QApplication::focusWidget())) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(bar, &escape);
    }
    if (presenter()) {
        presenter()(*this);
        return;
    }
    adjustSize();
    if (const QScreen* screen = targetScreen(parentWidget())) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    exec();
}

void MessageBox::inform(QWidget* parent, const QString& message) {
    MessageBox box(message, Icon::None, parent);
    box.run();
}

void MessageBox::setTitle(const QString& title) {
    boxTitle() = title;
}

QString MessageBox::title() {
    return boxTitle();
}

void MessageBox::setPresenter(Presenter p) {
    presenter() = std::move(p);
}

QStringList MessageBox::breakLines(const QString& text, const QFontMetrics& metrics, int maxWidth) {
    QStringList parts = paragraphs(text);
    if (parts.size() > 1 && parts.back().isEmpty())
        parts.removeLast();
    QStringList out;
    for (const QString& part : std::as_const(parts))
        breakParagraph(part, metrics, maxWidth, out);
    return out;
}

void MessageBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(copyText());
        QApplication::beep();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QScreen* MessageBox::targetScreen(QWidget* parent) {
    if (const QWidget* active = QApplication::activeWindow())
        return active->screen();
    if (parent)
        return parent->screen();
    return QGuiApplication::primaryScreen();
}
