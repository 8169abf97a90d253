// Cost of one receive tick of the log list: a batch of telegram lines (45 cells each) appended
// to a full list, which drops as many old lines. The monitor gets up to about 200 lines per
// 100 ms tick, so one tick must stay far below 100 ms, view and painting included.
#include "monitor/ui/LogListModel.h"
#include "monitor/ui/LogListView.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int Columns = 45;

void AddColumns(CLogListModel& model) {
    for (int c = 0; c < Columns; ++c)
        model.InsertColumn(-1, QString("B-%1").arg(c), "raw frame byte");
}

std::vector<CLogListModel::SNewLine> MakeBatch(int lines) {
    std::vector<CLogListModel::SNewLine> batch(static_cast<std::size_t>(lines));
    for (int i = 0; i < lines; ++i) {
        auto& line = batch[static_cast<std::size_t>(i)];
        for (int c = 0; c < Columns; ++c)
            line.texts.push_back(QString("0x%1").arg(i * 7 + c, 2, 16, QChar('0')).toUpper());
        line.colour = (i % 2) ? 0xFFFFFF : 0xD2FAFA;
    }
    return batch;
}

void FillToLimit(CLogListModel& model, const std::vector<CLogListModel::SNewLine>& batch) {
    while (model.LineCount() < model.LineLimit())
        model.AppendLines(batch);
}

void BM_AppendTickModelOnly(benchmark::State& state) {
    CLogListModel model;
    AddColumns(model);
    const auto batch = MakeBatch(static_cast<int>(state.range(0)));
    FillToLimit(model, batch);
    for (auto _ : state)
        benchmark::DoNotOptimize(model.AppendLines(batch));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendTickModelOnly)->Arg(1)->Arg(200);

// One line at a time, as an owner that does not batch would do.
void BM_AppendTickLineByLineWithView(benchmark::State& state) {
    CLogListModel model;
    AddColumns(model);
    CLogListView view;
    view.setModel(&model);
    view.SetAutoscroll(true);
    view.resize(1000, 600);
    view.show();
    const auto batch = MakeBatch(static_cast<int>(state.range(0)));
    FillToLimit(model, batch);
    for (auto _ : state) {
        for (const auto& line : batch) {
            const int row = model.AppendLine(line.texts.front(), line.colour);
            model.SetItemTexts(row, 1, {line.texts.begin() + 1, line.texts.end()});
        }
        QApplication::processEvents(); // scrolling and painting
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendTickLineByLineWithView)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_AppendTickBatchWithView(benchmark::State& state) {
    CLogListModel model;
    AddColumns(model);
    CLogListView view;
    view.setModel(&model);
    view.SetAutoscroll(true);
    view.resize(1000, 600);
    view.show();
    const auto batch = MakeBatch(static_cast<int>(state.range(0)));
    FillToLimit(model, batch);
    for (auto _ : state) {
        model.AppendLines(batch);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendTickBatchWithView)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
