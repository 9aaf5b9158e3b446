// Speed of a settlement and of the amount conversion. Run: build/bench/bench_purchase
#include "purchase/decimal.h"
#include "purchase/failure.h"
#include "purchase/numbertext.h"
#include "purchase/obsln.h"
#include "purchase/obsly.h"
#include "view/view.h"

#include <benchmark/benchmark.h>

#include <cfloat>

namespace {

// Just enough of a window for a record: a grade, an amount, the names; the receipt is dropped.
class BenchView : public View {
public:
    explicit BenchView(QString amount) : amount_(std::move(amount)) {}
    void setVisible(Control, bool) override {}
    void setEnabled(Control, bool) override {}
    bool isChecked(Control c) const override { return c == Control::mt2; }
    void check(Control) override {}
    QString text(Control c) const override {
        return c == Control::sum ? amount_ : QStringLiteral("Иванов");
    }
    void clearText(Control) override {}
    QString caption(Control) const override { return {}; }
    void setCaption(Control, const QString&) override {}
    void setHint(Control, const QString&) override {}
    void showMessage(const QString& message) override { benchmark::DoNotOptimize(message.size()); }

private:
    QString amount_;
};

template <class Record> void settle(benchmark::State& state, const QString& amount) {
    BenchView view(amount);
    for (auto _ : state) {
        Record record(view, QLatin1Char(','));
        record.raschet();
        benchmark::DoNotOptimize(record.sdacha);
    }
}

void BM_SettleSmallCard(benchmark::State& state) {
    settle<obsly>(state, QStringLiteral("500"));
}
void BM_SettleSmallPlain(benchmark::State& state) {
    settle<obsln>(state, QStringLiteral("99,999"));
}
// The largest finite double, written out in full (309 digits).
void BM_SettleLargestCard(benchmark::State& state) {
    settle<obsly>(state, QString::fromStdString(Decimal::fromDouble(DBL_MAX).toPlainString()));
}

void BM_ConvertMegabyte(benchmark::State& state) {
    // One megabyte of digits with the separator in the middle: accepted or refused, read once.
    QString text(1 << 20, QLatin1Char('7'));
    text[text.size() / 2] = QLatin1Char(',');
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(textToFloat(text, QLatin1Char(',')));
        } catch (const ConversionError& e) {
            benchmark::DoNotOptimize(e.text().size());
        }
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_ConvertMegabyteSmallValue(benchmark::State& state) {
    // ",000…0001": a megabyte of zeros after the separator is a valid, tiny number.
    QString text(1 << 20, QLatin1Char('0'));
    text[0] = QLatin1Char(',');
    text[text.size() - 1] = QLatin1Char('1');
    for (auto _ : state)
        benchmark::DoNotOptimize(textToFloat(text, QLatin1Char(',')));
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_FormatGeneral(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(formatGeneral(99.999, QLatin1Char(',')));
}

} // namespace

BENCHMARK(BM_SettleSmallCard);
BENCHMARK(BM_SettleSmallPlain);
BENCHMARK(BM_SettleLargestCard);
BENCHMARK(BM_ConvertMegabyte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertMegabyteSmallValue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatGeneral);
BENCHMARK_MAIN();
