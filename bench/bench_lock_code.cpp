// The app lock's code check, slow on purpose (Argon2id through libsodium).
//
//     bench_lock_code [--quick] [Google Benchmark flags]
//
// "check": one comparison of a typed code with the stored hash, on one core; the goal is
// 500 ms. "screen": the lock screen gets its fourth character and checks it on a worker
// thread, while a timer of 1 ms on the interface thread measures the longest time that
// thread was held from the typed character until the answer; the goal is 16 ms (one frame).

#include "BenchArgs.h"

#include "common/controls/CodeBoxRow.h"
#include "common/dialogs/AppDialog.h"
#include "common/theme/AppPalette.h"
#include "platform/LockCodeHash.h"
#include "settings/lock/AppLockScreen.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace dv;
using namespace Qt::StringLiterals;

namespace {

QString g_hash;
double g_checkWorstMs = 0;
double g_stallWorstMs = 0;

void check(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(LockCodeHash::matches(u"1357"_s, g_hash));
        g_checkWorstMs = std::max(g_checkWorstMs, timer.nsecsElapsed() / 1e6);
    }
}

void screen(benchmark::State &state)
{
    QWidget window;
    window.resize(1000, 700);
    window.show();
    for (auto _ : state) {
        AppLockScreenOptions options;
        options.codeHash = g_hash;
        AppDialog *dialog = AppLockScreen::present(std::move(options), &window);
        AppLockScreen *lock = AppLockScreen::of(dialog);
        QApplication::processEvents();
        for (int i = 0; i < 3; ++i)
            lock->input()->setText(i, QString::number(i));
        double worst = 0;
        QElapsedTimer sinceTick;
        QTimer ticks;
        ticks.setInterval(1);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            worst = std::max(worst, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        ticks.start();
        sinceTick.start();
        // The fourth character: a wrong code, so that the screen stays for the next round.
        lock->input()->setText(3, u"9"_s);
        worst = std::max(worst, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
        while (lock->isChecking())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        ticks.stop();
        g_stallWorstMs = std::max(g_stallWorstMs, worst);
        state.counters["held_ms"] = worst;
        delete dialog;
        QApplication::processEvents();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool quick = initializeBenchmark(argc, argv);
    loadPaletteColors();
    g_hash = LockCodeHash::hash(u"1357"_s);
    const int rounds = quick ? 3 : 20;
    benchmark::RegisterBenchmark("lock_code/check", check)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds);
    benchmark::RegisterBenchmark("lock_code/screen", screen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds);
    benchmark::RunSpecifiedBenchmarks();
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("lock code check: longest %.1f ms (goal 500 ms on one core); interface thread held at most %.1f ms "
                "while a code was checked (goal 16 ms); load average %.1f while measured\n",
                g_checkWorstMs, g_stallWorstMs, load[0]);
    benchmark::Shutdown();
    return 0;
}
