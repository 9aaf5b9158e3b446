#include "Unit1.h"

#include "failureboundary.h"
#include "formcentring.h"
#include "heldkeyfilter.h"
#include "hintfilter.h"
#include "hintstyle.h"
#include "menubarfocus.h"
#include "menubarstyle.h"
#include "radiorules.h"
#include "separatorwatch.h"
#include "sumkeyfilter.h"
#include "ui_Unit1.h"
#include "windowfont.h"
#include "windowplacer.h"
#include "windowview.h"
#include "wizard/wizard.h"

#include <QMenuBar>

namespace {

// A click from code runs the button's click handler, whether the button is enabled or not (a
// QAbstractButton::click() on a disabled button would do nothing).
void clickFromCode(QAbstractButton* button) {
    Q_EMIT button->clicked(false);
}

// The separators of "Файл" carry their names like the other items; the layout cannot name them.
void nameSeparators(QMenu& file) {
    int separators = 0;
    for (QAction* item : file.actions()) {
        if (item->isSeparator())
            item->setObjectName(separators++ == 0 ? QStringLiteral("N4") : QStringLiteral("N6"));
    }
}

// The designed client area under the menu bar.
constexpr int clientWidth = 400;
constexpr int clientHeight = 292;

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TForm1>()) {
    ui->setupUi(this);
    // Made after the controls, so that, as children are deleted in order, the controls go first
    // and none is left with a deleted style or filter.
    auto* hintStyle = new HintStyle(this);
    auto* hintFilter = new HintFilter(this);
    auto* radioRules = new RadioRules(this);
    auto* heldKeys = new HeldKeyFilter(this);
    setFont(windowFont());
    for (QWidget* field : {ui->famk, ui->imk, ui->otk, ui->sum})
        field->setFont(fieldFont());
    ui->canvas->setBackgroundRole(QPalette::Button);
    nameSeparators(*ui->N1);

    for (QRadioButton* radio : {ui->dyes, ui->dno, ui->mt1, ui->mt2, ui->mt3, ui->mt4})
        radioRules->add(radio);

    const QList<QWidget*> hinted = {ui->dyes,  ui->dno,  ui->famk,  ui->imk,   ui->otk,
                                    ui->mt1,   ui->mt2,  ui->mt3,   ui->mt4,   ui->sum,
                                    ui->vihod, ui->next, ui->nazad, ui->anulir};
    for (QWidget* control : hinted) {
        control->setStyle(hintStyle);
        control->installEventFilter(hintFilter);
    }

    for (QPushButton* command : {ui->vihod, ui->next, ui->nazad, ui->anulir})
        command->installEventFilter(heldKeys);

    sumKeys_ = std::make_unique<SumKeyFilter>(
        *ui->sum, [this](QObject* sender, QChar& key) { sumKeyPress(sender, key); });

    connect(ui->next, &QPushButton::clicked, this, &TForm1::nextClick);
    connect(ui->nazad, &QPushButton::clicked, this, &TForm1::nazadClick);
    connect(ui->anulir, &QPushButton::clicked, this, &TForm1::anulirClick);
    connect(ui->vihod, &QPushButton::clicked, this, &TForm1::vihodClick);
    connect(ui->N2, &QAction::triggered, this, &TForm1::N2Click);
    connect(ui->N3, &QAction::triggered, this, &TForm1::N3Click);
    connect(ui->N5, &QAction::triggered, this, &TForm1::N5Click);
    connect(ui->N7, &QAction::triggered, this, &TForm1::N7Click);
    connect(ui->N8, &QAction::triggered, this, &TForm1::N8Click);
    connect(ui->N9, &QAction::triggered, this, &TForm1::N9Click);
    connect(ui->N10, &QAction::triggered, this, &TForm1::N10Click);

    menuBar()->setStyle(new MenuBarStyle(nullptr, this));
    menuBarFocus_ = std::make_unique<MenuBarFocus>(*menuBar(), *ui->scroll);
    view_ = std::make_unique<WindowView>(*this, *ui->scroll, *menuBarFocus_);
    wizard_ = std::make_unique<Wizard>(*view_);
    failures_ = std::make_unique<FailureBoundary>(*wizard_, *view_);
    separator_ = std::make_unique<SeparatorWatch>(*this, *wizard_);

    // The window opens where it was designed, not centred, with the designed client area; on a
    // screen that cannot hold it there, it moves just enough to lie wholly on the screen.
    resize(clientWidth, clientHeight + menuBar()->sizeHint().height());
    new WindowPlacer(this, QPoint(704, 226));
    // Larger than the form all round (a till's full screen, a maximised window), the window shows
    // the form in its middle.
    new FormCentring(*ui->scroll, QSize(clientWidth, clientHeight));

    FormCreate();
}

TForm1::~TForm1() = default;

View& TForm1::view() {
    return *view_;
}

// Every way to a wizard command (its button, its menu item, a click from code) passes through
// these three handlers, so the failure boundary around them covers them all.
void TForm1::nextClick() {
    failures_->run(&Wizard::nextClick, sender());
}

void TForm1::nazadClick() {
    failures_->run(&Wizard::nazadClick, sender());
}

void TForm1::anulirClick() {
    failures_->run(&Wizard::anulirClick, sender());
}

void TForm1::FormCreate() {
    clickFromCode(ui->anulir);
}

// No question and nothing to refuse: closing the main window ends the program.
void TForm1::vihodClick() {
    close();
}

void TForm1::N2Click() {
    clickFromCode(ui->next);
}

void TForm1::N3Click() {
    clickFromCode(ui->nazad);
}

void TForm1::N5Click() {
    clickFromCode(ui->anulir);
}

void TForm1::N7Click() {
    clickFromCode(ui->vihod);
}

void TForm1::N8Click() {
    view_->showMessage(QStringLiteral("текст спавки"));
}

void TForm1::N9Click() {
    view_->showMessage(QStringLiteral("Программа обслуживания клиентов налейки"));
}

void TForm1::N10Click() {
    view_->showMessage(QStringLiteral("текст Об авторе"));
}

void TForm1::sumKeyPress(QObject*, QChar& key) {
    const bool digit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    if (!digit && key != QLatin1Char(',') && key != QLatin1Char('\b'))
        key = QChar();
}
