// Every sequence of commands and entries up to a fair length, from the reset, against a model of
// the step table: the step, the messages and the failures agree, and the invariants hold after
// every command, whether it succeeded or failed.
#include "fakeview.h"
#include "invariants.h"
#include "purchase/failure.h"
#include "wizard/wizard.h"

#include <QTest>

#include <array>

namespace {

enum class Act {
    Next,
    Back,
    Cancel, // the commands
    Card,
    NoCard,
    Grade96, // choices
    Names,
    OneNameEmpty, // client page
    NoAmount,
    Zero,
    Amount,
    Refused,
    Overflowing, // amount page
};
// explore plays just the acts listed here, so a new Act must be added to this list too. Each one
// multiplies the number of walks.
constexpr std::array kActs = {Act::Next,       Act::Back,    Act::Cancel, Act::Card,
                              Act::NoCard,     Act::Grade96, Act::Names,  Act::OneNameEmpty,
                              Act::NoAmount,   Act::Zero,    Act::Amount, Act::Refused,
                              Act::Overflowing};

enum class Outcome { Nothing, Message, Receipt, Refusal, Overflow };

// What the attendant sees, kept apart from the wizard's own code.
struct Model {
    // These defaults must match the window after a reset, for Cancel returns to them by assigning
    // a new Model.
    int step = 0;
    bool card = true;
    bool names = false;
    // Holds the last amount act rather than a number, as the outcome on step 3 depends only on the
    // kind of entry.
    Act amount = Act::NoAmount;

    Outcome apply(Act act) {
        switch (act) {
        case Act::Next:
            switch (step) {
            case 0:
                step = card ? 1 : 2;
                return Outcome::Nothing;
            case 1:
                // Names matter on this step alone; without the card they are never asked for.
                if (!names)
                    return Outcome::Message;
                step = 2;
                return Outcome::Nothing;
            case 2:
                step = 3;
                return Outcome::Nothing;
            default:
                switch (amount) {
                case Act::NoAmount:
                case Act::Zero:
                    return Outcome::Message;
                case Act::Refused:
                    return Outcome::Refusal;
                case Act::Overflowing:
                    return Outcome::Overflow;
                default:
                    return Outcome::Receipt;
                }
            }
        case Act::Back:
            // Reads as: 3 goes to 2, 2 goes to 1 with the card, everything else to 0. The card
            // counts as it stands now, so choosing it on step 2 after coming without it makes Back
            // lead to 1.
            step = step == 3 ? 2 : step == 2 && card ? 1 : 0;
            return Outcome::Nothing;
        case Act::Cancel:
            *this = Model();
            return Outcome::Nothing;
        case Act::Card:
        case Act::NoCard:
            card = act == Act::Card;
            return Outcome::Nothing;
        case Act::Names:
        case Act::OneNameEmpty:
            names = act == Act::Names;
            return Outcome::Nothing;
        // The grade changes the text of a receipt but neither the step nor the kind of outcome.
        case Act::Grade96:
            return Outcome::Nothing;
        default:
            amount = act;
            return Outcome::Nothing;
        }
    }
};

struct Walk {
    // A walk keeps the view and the step but no Wizard, so that it can be copied at each branch;
    // play builds a wizard on the copy's own view.
    FakeView view;
    int etap = 0;
    Model model;
};

// Plays one act on a copy of the walk; reports the first disagreement.
QString play(Walk& walk, Act act) {
    Wizard wizard(walk.view);
    // Needed for every new wizard: the entries "0,00" and "250,5" are written with a comma.
    wizard.setSeparator(QLatin1Char(','));
    wizard.etap = walk.etap;
    // Serves twice: to notice a message added by this act, and to prove that a failed command left
    // the view as it was.
    const FakeView before = walk.view;
    Outcome seen = Outcome::Nothing;
    switch (act) {
    case Act::Next:
    case Act::Back:
    case Act::Cancel:
        try {
            if (act == Act::Next)
                wizard.nextClick();
            else if (act == Act::Back)
                wizard.nazadClick();
            else
                wizard.anulirClick();
        } catch (const ConversionError&) {
            seen = Outcome::Refusal;
        } catch (const OverflowError&) {
            seen = Outcome::Overflow;
        }
        break;
    case Act::Card:
        walk.view.check(Control::dyes);
        break;
    case Act::NoCard:
        walk.view.check(Control::dno);
        break;
    case Act::Grade96:
        walk.view.check(Control::mt3);
        break;
    case Act::Names:
    case Act::OneNameEmpty:
        walk.view.setText(Control::famk, QStringLiteral("Кузнецов"));
        // A single blank is enough for a name, so it stands for the filled case and the empty text
        // for the missing one.
        walk.view.setText(Control::imk, act == Act::Names ? QStringLiteral(" ") : QString());
        walk.view.setText(Control::otk, QStringLiteral("Ильич"));
        break;
    case Act::NoAmount:
        walk.view.setText(Control::sum, QString());
        break;
    case Act::Zero:
        walk.view.setText(Control::sum, QStringLiteral("0,00"));
        break;
    case Act::Amount:
        walk.view.setText(Control::sum, QStringLiteral("250,5"));
        break;
    case Act::Refused:
        walk.view.setText(Control::sum, QStringLiteral("1,,2"));
        break;
    case Act::Overflowing:
        walk.view.setText(Control::sum, QStringLiteral("2E308"));
        break;
    }
    // Messages pile up along a walk, so only growth during this act counts. Refusals of the wizard
    // end in " !!!", while receipts end in a line break.
    if (seen == Outcome::Nothing && walk.view.messages.size() > before.messages.size())
        seen = walk.view.messages.last().endsWith(QStringLiteral(" !!!")) ? Outcome::Message
                                                                          : Outcome::Receipt;
    // Stored after a failure too, so that the comparison with the model catches a step that moved
    // before the exception.
    walk.etap = wizard.etap;

    const Outcome expected = walk.model.apply(act);
    if (seen != expected)
        return QStringLiteral("outcome %1, expected %2").arg(int(seen)).arg(int(expected));
    if (walk.etap != walk.model.step)
        return QStringLiteral("step %1, expected %2").arg(walk.etap).arg(walk.model.step);
    if ((seen == Outcome::Refusal || seen == Outcome::Overflow) && !(walk.view == before))
        return QStringLiteral("a failed command changed the window");
    return brokenInvariant(walk.view, walk.etap);
}

// Depth-first over all sequences; returns the first failing sequence, or an empty text.
QString explore(const Walk& from, int depth, QString path, long& walks) {
    if (depth == 0) {
        // Counts full-length walks only. Shorter ones need no run of their own, since play checks
        // after every act and each is the beginning of a longer walk.
        ++walks;
        return {};
    }
    for (Act act : kActs) {
        // A fresh copy for each act: what one branch does to the view must not reach the next.
        Walk walk = from;
        walk.view.log.clear();
        // Acts appear by their position in Act: " 4 0" is NoCard, then Next.
        const QString step = path + QLatin1Char(' ') + QString::number(int(act));
        const QString broken = play(walk, act);
        if (!broken.isEmpty())
            return step + QStringLiteral(": ") + broken;
        const QString deeper = explore(walk, depth - 1, step, walks);
        if (!deeper.isEmpty())
            return deeper;
    }
    return {};
}

} // namespace

class TestWizardWalks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyWalkKeepsTheRules();
};

void TestWizardWalks::everyWalkKeepsTheRules() {
    Walk start;
    {
        Wizard wizard(start.view);
        wizard.anulirClick();
        start.etap = wizard.etap;
    }
    QCOMPARE(brokenInvariant(start.view, start.etap), QString());
    // A complete run counts 13 to the power 6, that is 4826809 walks; a fourteenth act would make
    // it 7529536.
    long walks = 0;
    // 13 acts deep 6: every path through the four steps with each kind of entry on the way.
    QCOMPARE(explore(start, 6, QString(), walks), QString());
    QVERIFY(walks > 0);
}

QTEST_GUILESS_MAIN(TestWizardWalks)
#include "tst_wizard_walks.moc"
