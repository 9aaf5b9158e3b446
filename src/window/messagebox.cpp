#include "messagebox.h"

#include "heldkeyfilter.h"
#include "messageboxaccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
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

// Calls `line` with each of the text's lines, ended by CR LF, LF or CR, until it returns false. A
// line break that ends the text is followed by an empty last line.
template <class F> void forEachLine(QStringView text, F line) {
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0;; ++i) {
        if (i < n && text.at(i) != QLatin1Char('\r') && text.at(i) != QLatin1Char('\n'))
            continue;
        if (!line(text.mid(start, i - start)) || i == n)
            return;
        if (text.at(i) == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
}

// Breaks paragraphs into lines, greedily at blanks. Each piece is a run of blanks and the word
// after it; the blanks at a break are dropped, the paragraph's leading blanks are kept.
//
// Only what the screen can show is laid out: no more lines than its height holds, and no line
// longer than the first part of it that is wider than the screen. A pasted megabyte would
// otherwise be measured and laid out whole, for seconds, to show the few hundred characters that
// fit; the box looks the same either way.
class LineBreaker {
public:
    LineBreaker(const QFontMetrics& metrics, int maxWidth, QSize bounds)
        : metrics_(metrics), exact_(metrics), maxWidth_(maxWidth), boundsWidth_(bounds.width()),
          maxLines_(bounds.height() / qMax(1, metrics.lineSpacing()) + 1),
          // Characters as narrow as a pixel or narrower (marks that combine, joiners) are few in
          // any real line: a line of more than this many is cut even where it is not yet wider.
          maxChars_(qMax(qsizetype(256), 4 * qsizetype(bounds.width()))) {}

    bool full() const { return lines_.size() >= maxLines_; }
    QStringList takeLines() { return std::move(lines_); }

    void paragraph(QStringView paragraph) {
        QString line;
        qreal lineWidth = 0;
        bool lineStarted = false;
        bool lineCut = false;
        qsizetype pos = 0;
        const qsizetype n = paragraph.size();
        while (pos < n) {
            const qsizetype start = pos;
            while (pos < n && paragraph.at(pos) == QLatin1Char(' '))
                ++pos;
            const qsizetype wordStart = pos;
            while (pos < n && paragraph.at(pos) != QLatin1Char(' '))
                ++pos;
            const QStringView piece = paragraph.mid(start, pos - start);
            const QStringView word = paragraph.mid(wordStart, pos - wordStart);
            if (!lineStarted) {
                lineCut = shown(piece, line, lineWidth);
                lineStarted = true;
            } else if (!lineCut && fits(line, lineWidth, piece)) {
                line += piece;
            } else if (!word.isEmpty()) {
                lines_.append(line);
                if (full())
                    return;
                lineCut = shown(word, line, lineWidth);
            }
            // Trailing blanks that do not fit are dropped with the break they would have caused.
        }
        lines_.append(line);
    }

private:
    // Whether the line with the piece added stays within the widest line allowed; if so, its
    // width becomes the line's. A piece longer than a line can be never fits. The width is the
    // line's width so far plus the piece's, and the whole line is measured again only where the
    // sum lies near the limit: measuring the whole line for every piece would cost as many
    // measurements per line as it has words.
    bool fits(const QString& line, qreal& lineWidth, QStringView piece) const {
        if (piece.size() > maxChars_)
            return false;
        const QString added = piece.toString();
        const qreal width = lineWidth + exact_.horizontalAdvance(added);
        if (width > maxWidth_ + nearLimit)
            return false;
        if (width >= maxWidth_ - nearLimit && metrics_.horizontalAdvance(line + added) > maxWidth_)
            return false;
        lineWidth = width;
        return true;
    }

    // What of a text the screen can show: all of it, or its first part that is wider than the
    // screen (or holds too many characters). Returns whether the text was cut.
    bool shown(QStringView text, QString& out, qreal& width) const {
        qsizetype length = 256;
        while (length < text.size()) {
            if (length >= maxChars_ ||
                metrics_.horizontalAdvance(text.left(length).toString()) > boundsWidth_) {
                // Never between the two halves of a character outside the basic plane.
                if (text.at(length - 1).isHighSurrogate())
                    ++length;
                out = text.left(length).toString();
                width = exact_.horizontalAdvance(out);
                return true;
            }
            length *= 2;
        }
        out = text.toString();
        width = exact_.horizontalAdvance(out);
        return false;
    }

    // Within this many pixels of the limit, the sum of the widths of a line's pieces is not
    // trusted: the whole line is measured, as it will be drawn.
    static constexpr qreal nearLimit = 2;

    const QFontMetrics& metrics_;
    const QFontMetricsF exact_;
    const int maxWidth_;
    const int boundsWidth_;
    const qsizetype maxLines_;
    const qsizetype maxChars_;
    QStringList lines_;
};

const QString dashes = QString(27, QLatin1Char('-'));
const QString crlf = QStringLiteral("\r\n");

} // namespace

MessageBox::MessageBox(const QString& message, Icon icon, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      message_(message), icon_(icon) {
    // Screen readers are to take the box for an alert from the first thing announced of it.
    MessageBoxAccessible::install();

    label_ = new QLabel(this);
    label_->setObjectName(textLabelName);
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(false);
    label_->setTextInteractionFlags(Qt::NoTextInteraction);
    label_->setFont(QApplication::font("QMessageBoxLabel"));

    // Cut where it does not fit the screen, the text shows from its top left corner.
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    const QScreen* screen = targetScreen(parent);
    maxLineWidth_ = screen ? screen->geometry().width() / 2 : 512;
    const QSize bounds = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    lines_ = breakLines(message_, QFontMetrics(label_->font()), maxLineWidth_, bounds);
    label_->setText(lines_.join(QLatin1Char('\n')));
    // Captioned once its text is there: the caption's announcement already tells the text.
    setWindowTitle(title());
    setModal(true);
    setWindowModality(Qt::ApplicationModal);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
    // The one button is the cancel button as well: both end the box the same way.
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // Only a fresh press closes the box: the repeats of an Enter still held from the press that
    // opened it (or from one pressed in it) do not.
    ok_->installEventFilter(new HeldKeyFilter(this));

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

    ok_->setFocus();
}

QString MessageBox::copyText() const {
    const QString head = dashes + crlf + windowTitle() + crlf + dashes + crlf;
    const QString tail = dashes + crlf + QStringLiteral("OK   ") + crlf + dashes + crlf;
    // Built in one pass into one buffer: the text of a box can be megabytes, and every copy of
    // it costs as much again (fresh memory is slow to touch). At most every character is a line
    // break that becomes two; room never written to is never touched.
    QString copy;
    copy.reserve(head.size() + 2 * message_.size() + crlf.size() + tail.size());
    copy += head;
    // Each of the message's lines ends in CR LF, whichever of CR LF, LF or CR ended it; the last
    // one too, even when it is empty after a closing line break.
    forEachLine(message_, [&copy](QStringView line) {
        copy += line;
        copy += crlf;
        return true;
    });
    copy += tail;
    return copy;
}

void MessageBox::run() {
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

QStringList MessageBox::breakLines(const QString& text, const QFontMetrics& metrics, int maxWidth,
                                   QSize bounds) {
    LineBreaker breaker(metrics, maxWidth, bounds);
    // The line break that ends the text's last line adds no empty line.
    QStringView lines(text);
    if (lines.endsWith(crlf))
        lines.chop(2);
    else if (lines.endsWith(QLatin1Char('\r')) || lines.endsWith(QLatin1Char('\n')))
        lines.chop(1);
    forEachLine(lines, [&breaker](QStringView paragraph) {
        breaker.paragraph(paragraph);
        return !breaker.full();
    });
    return breaker.takeLines();
}

void MessageBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Announced each time it shows, as the toolkit's own message boxes are, so that screen
    // readers speak its text at once.
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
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
