// Building a box for a long text: the box the attendant gets when a field held a pasted megabyte.
// Each iteration builds the box and lays it out at its final size, as showing it does.
// Run: build/bench/bench_messagebox (the offscreen platform unless QT_QPA_PLATFORM says otherwise)
#include "errorbox.h"
#include "messagebox.h"

#include <QApplication>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype mebibyte = 1 << 20;

// A receipt with the card whose three names are each a pasted megabyte (about 3 MiB in all).
QString receiptOfLongNames() {
    const QString name = QStringLiteral("Иванов").repeated(mebibyte / 12);
    return QStringLiteral("Фамилия: ") + name + QStringLiteral("\r\nИмя: ") + name +
           QStringLiteral("\r\nОтчество: ") + name +
           QStringLiteral("\r\nОплаченная сумма: 500 руб.\r\nМарка топлива: 92\r\n"
                          "Стоимость 1 литра со скидкой 10%: 18 руб.\r\nКоличество литров: 27\r\n"
                          "Сдача: 14 руб.\r\n");
}

void build(benchmark::State& state, const QString& text, MessageBox::Icon icon) {
    for (auto _ : state) {
        MessageBox box(text, icon);
        box.adjustSize();
        benchmark::DoNotOptimize(box.size());
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}

void BM_PlainReceipt(benchmark::State& state) {
    build(state,
          QStringLiteral("Фамилия: Иванов\r\nИмя: Иван\r\nОтчество: Иванович\r\nОплаченная сумма: "
                         "500 руб.\r\nМарка топлива: 92\r\nСтоимость 1 литра со скидкой 10%: 18 "
                         "руб.\r\nКоличество литров: 27\r\nСдача: 14 руб.\r\n"),
          MessageBox::Icon::None);
}
BENCHMARK(BM_PlainReceipt)->Unit(benchmark::kMillisecond);

void BM_ErrorOfMebibyteAmount(benchmark::State& state) {
    build(state,
          ErrorBox::textFor(QLatin1Char('\'') + QString(mebibyte, QLatin1Char('7')) +
                            QStringLiteral("' is not a valid floating point value")),
          MessageBox::Icon::Stop);
}
BENCHMARK(BM_ErrorOfMebibyteAmount)->Unit(benchmark::kMillisecond);

void BM_ReceiptOfMebibyteNames(benchmark::State& state) {
    build(state, receiptOfLongNames(), MessageBox::Icon::None);
}
BENCHMARK(BM_ReceiptOfMebibyteNames)->Unit(benchmark::kMillisecond);

// A megabyte of one-letter words: the most breaks per line.
void BM_MebibyteOfShortWords(benchmark::State& state) {
    build(state, QStringLiteral("a ").repeated(mebibyte / 2), MessageBox::Icon::None);
}
BENCHMARK(BM_MebibyteOfShortWords)->Unit(benchmark::kMillisecond);

// A megabyte of short lines: more lines than any screen holds.
void BM_MebibyteOfLines(benchmark::State& state) {
    build(state, QStringLiteral("1234\r\n").repeated(mebibyte / 6), MessageBox::Icon::None);
}
BENCHMARK(BM_MebibyteOfLines)->Unit(benchmark::kMillisecond);

// What Ctrl+C puts on the clipboard for the receipt of three pasted names.
void BM_CopyOfMebibyteNames(benchmark::State& state) {
    const QString text = receiptOfLongNames();
    MessageBox box(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(box.copyText().size());
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_CopyOfMebibyteNames)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    MessageBox::setTitle(QStringLiteral("naleyka"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
