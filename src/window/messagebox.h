#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <QStringList>

#include <climits>
#include <functional>

class QFontMetrics;
class QKeyEvent;
class QLabel;
class QPushButton;
class QScreen;
class QShowEvent;

// The program's modal box for its own messages and the receipt (and, with the stop icon, for the
// error box): the application title as caption, the text as plain text broken so that no line is
// wider than half the screen, one "OK" button that is both default and cancel, a close box only.
// Ctrl+C copies the box as text, the way the system's own boxes do.
class MessageBox : public QDialog {
    Q_OBJECT

public:
    enum class Icon { None, Stop };

    explicit MessageBox(const QString& message, Icon icon = Icon::None, QWidget* parent = nullptr);

    const QString& message() const { return message_; }
    Icon icon() const { return icon_; }
    // The text as shown, line by line: as much of it as the screen can show.
    const QStringList& lines() const { return lines_; }
    // The widest line allowed: half the width of the screen the box goes to.
    int maxLineWidth() const { return maxLineWidth_; }
    QPushButton* okButton() const { return ok_; }
    QLabel* textLabel() const { return label_; }
    // The object name of the label that shows the text.
    static inline const QString textLabelName = QStringLiteral("text");

    // What Ctrl+C puts on the clipboard: dashed lines around the caption, the message and the
    // button, each line ended by CR LF.
    QString copyText() const;

    // Shows the box modally, centred on its screen, and returns when it has been closed.
    void run();

    // A box with the message, shown modally over the program's windows.
    static void inform(QWidget* parent, const QString& message);

    // The caption of every box, set once at start-up from the executable's name.
    static void setTitle(const QString& title);
    static QString title();

    // Every box of the program, the error box too, is shown through run(): tests hand each box to
    // a presenter instead of running it, and so see every box the program opens. An empty one
    // restores the real run.
    using Presenter = std::function<void(MessageBox&)>;
    static void setPresenter(Presenter presenter);

    // Breaks a text at its own line breaks, then at blanks, so that no line is wider than
    // maxWidth; one word wider than that stays whole on its own line. The line break that ends
    // the text's last line adds no empty line. Only what an area of the given size can show is
    // kept: no more lines than its height holds, and a line wider than the area (or of more than
    // four characters to a pixel of its width) is cut soon after the area's edge.
    static QStringList breakLines(const QString& text, const QFontMetrics& metrics, int maxWidth,
                                  QSize bounds = QSize(INT_MAX, INT_MAX));

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static QScreen* targetScreen(QWidget* parent);

    QString message_;
    Icon icon_;
    QStringList lines_;
    int maxLineWidth_ = 0;
    QLabel* label_ = nullptr;
    QPushButton* ok_ = nullptr;
};
