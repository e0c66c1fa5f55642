// The file list's grid with 10 000 files, 1700 wide and 900 high, as cards and as rows.
//
//     bench_file_grid [--quick] [Google Benchmark flags]
//
// "show": a new list reaches the grid, which builds the items in view and paints them
// once. "scroll": the grid moves down by one screen, builds the items that came into view,
// drops the others and paints. "wheel": one mouse-wheel step over a list of 1 000 cards,
// from the event to the painted frame. Each is timed over whole frames painted into an
// image, so the figure is what one frame costs the interface thread. Goals: a screen of
// cards shown within one 60 Hz frame (16 ms) and scrolled within half of one (8 ms), a
// wheel step within one frame, rows no slower than before the cards were made faster
// (9.6 ms shown, 8.0 ms scrolled).
// "look_change": with 1 000 cards open, a saved card look (a new palette and radius) reaches
// the grid through the settings' change signal, and the cards in view are painted in it
// within one frame.
// The cards draw without their cover pictures (loading them is the image loader's, off
// the interface thread); the customer names, figures, prices and badges are all there.

#include "BenchArgs.h"
#include "SummaryReporter.h"

#include "files/listpage/FileTableView.h"
#include "store/entities/Contact.h"
#include "store/entities/FileItemTemplate.h"
#include "store/entities/Settings.h"
#include "common/desktop/AppGlobals.h"
#include "common/theme/AppPalette.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

using namespace dv;
using namespace Qt::StringLiterals;

namespace {

constexpr int kFiles = 10000;
constexpr int kWheelFiles = 1000;
constexpr int kWidth = 1700;
constexpr int kHeight = 900;
bool g_quick = false;
std::shared_ptr<Settings> g_settings;

std::shared_ptr<FileListState> listOfFiles(int count = kFiles)
{
    auto state = std::make_shared<FileListState>();
    state->status = FileListStatus::normal;
    state->pageType = FileListPageType::search;
    state->scrollController = std::make_shared<ScrollHandle>();
    state->files.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        File file;
        file.serverId = u"f-"_s + QString::number(i);
        file.autoCode = 1000 + i;
        file.tradeType = 1 + i % 2;
        file.propertyType = 50 + i % 3;
        file.label = i % 7;
        file.date = 1700000000000 - qint64(i) * 3600000;
        file.area = 90 + i % 50;
        file.room = 1 + i % 4;
        file.price1 = 45000000 + i;
        file.price2 = 4500000000 + i;
        file.address = u"تهران، خیابان ولیعصر، کوچه "_s + QString::number(i % 40);
        file.districtNames = u"ونک#,#,#,#"_s;
        file.isPrivate = i % 5 == 0;
        file.toggles = QStringList{u"condition.705"_s};
        Contact contact;
        contact.fullName = u"مشتری شماره "_s + QString::number(i);
        file.customer.setTarget(contact);
        state->files.emplace_back(std::move(file));
    }
    return state;
}

void paintFrame(FileTableView &view, QImage &frame)
{
    frame.fill(Qt::white);
    view.viewport()->render(&frame);
}

void useRows(bool rows)
{
    g_settings->fileItemTemplate.target()->isRow = rows;
}

void show(benchmark::State &run, bool rows)
{
    useRows(rows);
    const auto state = listOfFiles();
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : run) {
        run.PauseTiming();
        auto view = std::make_unique<FileTableView>();
        view->resize(kWidth, kHeight);
        view->show();
        run.ResumeTiming();
        view->setState(state);
        paintFrame(*view, frame);
        run.PauseTiming();
        view.reset();
        run.ResumeTiming();
    }
    run.counters["ops"] = 1;
}

void scroll(benchmark::State &run, bool rows)
{
    useRows(rows);
    const auto state = listOfFiles();
    FileTableView view;
    view.resize(kWidth, kHeight);
    view.show();
    view.setState(state);
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    paintFrame(view, frame);
    for (auto _ : run) {
        QScrollBar *bar = view.verticalScrollBar();
        const int next = bar->value() + kHeight;
        bar->setValue(next > bar->maximum() ? 0 : next);
        paintFrame(view, frame);
    }
    run.counters["ops"] = 1;
}

void lookChange(benchmark::State &run)
{
    useRows(false);
    g_settings->fileColor = false;
    const auto state = listOfFiles(1000);
    FileTableView view;
    view.resize(kWidth, kHeight);
    view.show();
    view.setState(state);
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    paintFrame(view, frame);
    bool red = false;
    for (auto _ : run) {
        red = !red;
        // What a save does: a new settings record whose card look changed.
        auto look = std::make_shared<FileItemTemplate>(*g_settings->fileItemTemplate.target());
        look->shade50 = red ? u"#ffebee"_s : u"#e3f2fd"_s;
        look->shade100 = red ? u"#ffcdd2"_s : u"#bbdefb"_s;
        look->cornerRadius = red ? 0 : 10;
        auto settings = std::make_shared<Settings>(*g_settings);
        settings->fileItemTemplate.setTarget(look);
        AppGlobals::setAppSettings(settings);
        paintFrame(view, frame);
    }
    g_settings->fileColor = true;
    AppGlobals::setAppSettings(g_settings);
    run.counters["ops"] = 1;
}

// One notch of a mouse wheel, as the window system hands it over, and the frame it leads to.
void wheel(benchmark::State &run)
{
    useRows(false);
    const auto state = listOfFiles(kWheelFiles);
    FileTableView view;
    view.resize(kWidth, kHeight);
    view.show();
    view.setState(state);
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    paintFrame(view, frame);
    QScrollBar *bar = view.verticalScrollBar();
    const QPointF at(kWidth / 2.0, kHeight / 2.0);
    int notch = -120; // down the list, and back up from its end
    int moved = 0;
    for (auto _ : run) {
        if (bar->value() >= bar->maximum())
            notch = 120;
        else if (bar->value() == 0)
            notch = -120;
        const int before = bar->value();
        QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
        paintFrame(view, frame);
        moved += bar->value() != before ? 1 : 0;
    }
    if (moved == 0)
        throw std::runtime_error("the wheel did not move the grid");
    run.counters["ops"] = 1;
}

struct Goal {
    const char *name;
    const char *benchmark;
    double goalMs;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_quick = initializeBenchmark(argc, argv);
    loadPaletteColors();
    g_settings = std::make_shared<Settings>();
    g_settings->fileItemTemplate.setTarget(std::make_shared<FileItemTemplate>());
    AppGlobals::setAppSettings(g_settings);

    const int rounds = g_quick ? 3 : 30;
    for (bool rows : {false, true}) {
        const char *form = rows ? "rows" : "cards";
        benchmark::RegisterBenchmark((std::string("grid/show/") + form).c_str(),
                                     [rows](benchmark::State &run) { show(run, rows); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(rounds);
        benchmark::RegisterBenchmark((std::string("grid/scroll_one_screen/") + form).c_str(),
                                     [rows](benchmark::State &run) { scroll(run, rows); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(rounds);
    }
    benchmark::RegisterBenchmark("grid/wheel_step/cards", wheel)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(rounds * 2);
    benchmark::RegisterBenchmark("grid/look_change/1000_cards", &lookChange)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(g_quick ? 5 : 60);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const Goal goals[] = {
        {"show_cards", "grid/show/cards", 16},
        {"scroll_cards", "grid/scroll_one_screen/cards", 8},
        {"wheel_step_cards", "grid/wheel_step/cards", 16},
        {"show_rows", "grid/show/rows", 9.6},
        {"scroll_rows", "grid/scroll_one_screen/rows", 8.0},
        {"look_change_cards", "grid/look_change/1000_cards", 16},
    };
    for (const Goal &goal : goals) {
        const double ms = reporter.nanos(goal.benchmark) / 1e6;
        if (ms > 0)
            std::printf("%s ms=%.2f goal_ms=%.1f %s\n", goal.name, ms, goal.goalMs, ms <= goal.goalMs ? "met" : "missed");
    }
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("load average %.1f while measured\n", load[0]);
    AppGlobals::setAppSettings(nullptr);
    return 0;
}
