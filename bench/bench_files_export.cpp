// The workbook export of 10 000 property files of 19 property types, against
// libxlsxwriter writing the same cells alone (texts made beforehand).
//
//     bench_files_export [Google Benchmark flags]
//
// "export": FilesExcelExporter from the store to the renamed file, encoding included.
// "writer": the same sheets, rows and texts straight into libxlsxwriter, closed to a file.
// Printed after the runs: ratio = export / writer (goal at most 3), and the longest
// slice the export kept the interface thread busy (goal at most 16 ms).

#include "BenchReport.h"

#include "services/outputs/FilesExcelExporter.h"
#include "platform/KnownFolders.h"
#include "repositories/FileRepository.h"
#include "repositories/FormStructureStore.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "services/files/FileViewModel.h"
#include "store/LocalStore.h"
#include "store/entities/User.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace dv;
using namespace Qt::StringLiterals;

namespace {

// Does not divide evenly by the 19 types: 10000 = 19 * 526 + 6, so the first six types hold 527
// files and the others 526.
constexpr int kFiles = 10000;
constexpr int kTypes = 19;
// Type codes run from here without gaps, 50 to 68, and a code minus 50 is its index in g_rows.
constexpr int kFirstType = 50;

// Holds the store's directory, so main deletes it only after g_hub has been reset.
QTemporaryDir *g_folder = nullptr;
std::unique_ptr<LocalStore> g_hub;
// The cells of every file by type, as the writer alone gets them.
std::vector<std::vector<std::vector<QByteArray>>> g_rows(kTypes);
// One wall time per pass, kept beside Google Benchmark's own figures so that main can take the
// ratio of the medians.
std::vector<double> g_exportSeconds;
std::vector<double> g_writerSeconds;
qint64 g_longestSliceMs = 0;

// Each entry is key, parent key and title. setUp fills the first seven through setField, so their
// order must match its values array; the district comes from File::districtNames instead.
const char *const kInputs[][3] = {
    {"name_family", "customer", "نام مالک"}, {"mobile_1", "customer", "موبایل مالک"},
    {"price_1", "price", "قیمت هر متر"},     {"price_2", "price", "قیمت کل"},
    {"area", "meter", "متراژ زمین"},          {"home", "meter", "متراژ بنا"},
    {"address", "info", "آدرس"},             {"district", "district", "محله"},
};
// The position gives the key: entry f becomes 701 + f, so a file's toggle "condition.703" means
// the third title.
const char *const kFeatures[] = {"آسانسور", "پارکینگ", "انباری", "بالکن", "استخر", "سونا"};

// Builds the form structure as JSON text: one card that lists the 19 types, then an input card and
// a feature card for each type, 39 cards in all. The later cards each start with a comma because
// the type card always stands before them.
QString structureText()
{
    QString toggles;
    QString cards;
    for (int t = 0; t < kTypes; ++t) {
        const int code = kFirstType + t;
        // The first argument is the separator, empty for the first element, so the joined list has
        // no leading comma.
        toggles += u"%1{\"key\":%2,\"parent_key\":\"property\",\"title\":\"نوع %2\",\"request_title\":\"نوع %2\"}"_s
                       .arg(t ? u","_s : QString())
                       .arg(code);
        QString inputs;
        for (int i = 0; i < 8; ++i) {
            inputs += u"%1{\"id\":%2,\"key\":\"%3\",\"parent_key\":\"%4\",\"title\":\"%5\",\"request_title\":\"%5\","
                      "\"input_type\":0,\"max_length\":40,\"filter\":0}"_s
                          .arg(i ? u","_s : QString())
                          .arg(i + 1)
                          .arg(QString::fromUtf8(kInputs[i][0]), QString::fromUtf8(kInputs[i][1]),
                               QString::fromUtf8(kInputs[i][2]));
        }
        QString features;
        for (int f = 0; f < 6; ++f) {
            features += u"%1{\"key\":%2,\"parent_key\":\"condition\",\"title\":\"%3\",\"request_title\":\"%3\"}"_s
                            .arg(f ? u","_s : QString())
                            .arg(701 + f)
                            .arg(QString::fromUtf8(kFeatures[f]));
        }
        cards += u",{\"trade_type\":1,\"property_type\":%1,\"title\":\"\",\"single_select\":0,\"toggles\":[],\"inputs\":[%2]}"_s
                     .arg(code)
                     .arg(inputs);
        cards += u",{\"trade_type\":1,\"property_type\":%1,\"title\":\"امکانات\",\"single_select\":0,\"inputs\":[],\"toggles\":[%2]}"_s
                     .arg(code)
                     .arg(features);
    }
    // Both texts go in through one arg call, so a place marker inside the first would not be
    // replaced by the second.
    return u"[{\"trade_type\":1,\"property_type\":-1,\"title\":\"نوع ملک\",\"single_select\":1,\"inputs\":[],\"toggles\":[%1]}%2]"_s
        .arg(toggles, cards);
}

// Fills the store and the writer's cells from the same loop, so both benchmarks handle the same
// number of rows per type. It runs once, before the benchmarks, and none of its time is measured.
void setUp()
{
    g_folder = new QTemporaryDir();
    // The folders are redirected before the store opens, which keeps the run inside the temporary
    // directory.
    KnownFolders::setOverride(KnownFolders::Kind::applicationSupport, g_folder->path() + u"/support"_s);
    KnownFolders::setOverride(KnownFolders::Kind::documents, g_folder->path() + u"/documents"_s);
    g_hub = std::make_unique<LocalStore>(makeRepositories);
    g_hub->open();
    User owner;
    owner.serverId = u"u-1"_s;
    owner.fullName = u"املاک آفتاب"_s;
    owner.userType = UserType::user;
    owner.current = true;
    // Saved before the files are made, because each file links to owner.id. The owner is also
    // marked current, as the export takes its access rights from the current user.
    ServiceLocator::get<UserRepository>(*g_hub)->save(owner);
    FormStructureStore(*g_hub).loadStructure(structureText());

    auto files = ServiceLocator::get<FileRepository>(*g_hub);
    // One transaction covers all 10 000 puts, which spares a commit per file.
    files->inWriteTransaction([&] {
        // Only the inner lists are emptied; the 19 outer entries must stay, since they are indexed
        // by type below.
        for (auto &rows : g_rows)
            rows.clear();
        for (int i = 0; i < kFiles; ++i) {
            File file;
            file.tradeType = 1;
            file.propertyType = kFirstType + i % kTypes;
            file.user.setTargetId(owner.id);
            // Each file is one hour older than the one before. The qint64 matters: in 32-bit
            // arithmetic the product would overflow from i = 597.
            file.date = 1721916000000 - qint64(i) * 3600000;
            file.districtNames = u"ونک#,#,#,#جردن"_s;
            file.toggles = QStringList{u"condition.701"_s, u"condition.703"_s, u"condition.705"_s};
            // The file is moved into the view, so from here on it is reached only through
            // view.file().
            FileViewModel view(std::move(file));
            // In the order of kInputs. For i = 5 the phone is 09121000005 and the first price
            // 45000005; the second price needs the LL because it exceeds 32 bits.
            const QString values[] = {u"مالک شماره %1"_s.arg(i), u"0912%1"_s.arg(1000000 + i),
                                      QString::number(45000000 + i), QString::number(4500000000LL + i),
                                      QString::number(200 + i % 300), QString::number(90 + i % 150),
                                      u"تهران، خیابان ولیعصر، کوچه %1"_s.arg(i % 90)};
            for (int k = 0; k < 7; ++k)
                view.setField(QString::fromUtf8(kInputs[k][0]), QString::fromUtf8(kInputs[k][1]), values[k]);
            view.setField(u"auto"_s, u"code"_s, QString::number(1000 + i));
            view.setField(u"desc"_s, u"info"_s, u"آپارتمان نوساز با نورگیر عالی و دسترسی به مترو"_s);
            files->putWithRelations(view.file());
            // Fourteen cells per row: the code, three fixed texts, the seven values, the
            // districts, the features and the description.
            std::vector<QByteArray> cells{QByteArray::number(1000 + i), "1403/05/04", "فروش", "مدیر"};
            for (const QString &value : values)
                cells.push_back(value.toUtf8());
            cells.push_back("ونک جردن");
            // The titles of toggles 701, 703 and 705, that is kFeatures 0, 2 and 4.
            cells.push_back("آسانسور , انباری , استخر");
            cells.push_back(view.description().toUtf8());
            // Same remainder as propertyType above: file 20 has type 51 and goes to g_rows[1].
            g_rows[i % kTypes].push_back(std::move(cells));
        }
    });
}

// Runs the export under a local event loop until its status leaves exporting. The exporter is
// built before the timer starts, so its construction is missing from g_exportSeconds but part of
// Google Benchmark's time.
void exportFiles(benchmark::State &state)
{
    for (auto _ : state) {
        FilesExcelExporter exporter(*g_hub, AccessRights::ofCurrentUser(*g_hub));
        exporter.setMessageSink([](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
        QEventLoop loop;
        QElapsedTimer timer;
        timer.start();
        exporter.exportFiles([&](const FilesExcelExporter &e) {
            if (e.status() != FilesExcelExporter::exporting)
                loop.quit();
        });
        // An export that has already ended called quit before exec, which has no effect on a later
        // exec; without this check the loop would wait forever.
        if (exporter.status() == FilesExcelExporter::exporting)
            loop.exec();
        g_exportSeconds.push_back(double(timer.nsecsElapsed()) / 1e9);
        // The maximum over all passes, not a median, so a single slow slice decides the printed
        // figure.
        g_longestSliceMs = std::max(g_longestSliceMs, exporter.longestSliceMs());
        if (exporter.status() != FilesExcelExporter::finished)
            state.SkipWithError("the export failed");
        else if (exporter.doneCount() != kFiles)
            state.SkipWithError("not every file was written");
    }
}

void writerAlone(benchmark::State &state)
{
    // libxlsxwriter takes a byte path, hence the encoding. Every pass writes over the same file.
    const QByteArray path = QFile::encodeName(g_folder->path() + u"/writer.xlsx"_s);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        lxw_workbook_options options{};
        options.use_zip64 = LXW_TRUE;
        lxw_workbook *workbook = workbook_new_opt(path.constData(), &options);
        for (int t = 0; t < kTypes; ++t) {
            lxw_worksheet *sheet = workbook_add_worksheet(workbook, QByteArray("نوع ").append(QByteArray::number(kFirstType + t)).constData());
            lxw_row_t row = 0;
            for (const auto &cells : g_rows[t]) {
                // Incremented before the first write, so row 0 stays empty and the data starts in
                // the sheet's second row.
                ++row;
                for (lxw_col_t column = 0; column < lxw_col_t(cells.size()); ++column)
                    worksheet_write_string(sheet, row, column, cells[column].constData(), nullptr);
            }
            worksheet_right_to_left(sheet);
        }
        // Closing assembles and compresses the file, so it belongs inside the timed part. It also
        // frees the workbook, which must not be touched afterwards.
        if (workbook_close(workbook) != LXW_NO_ERROR)
            state.SkipWithError("the writer failed");
        g_writerSeconds.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
}

// Takes a copy because sorting reorders it. Times of 1.2, 0.9 and 1.0 give 1.0; an even count
// gives the upper of the two middle values. The list is empty when a benchmark filter left that
// benchmark out.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, which is when Qt picks its platform plugin;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    setUp();
    // A fixed count stops the library from choosing its own number of passes. Real time is used
    // because the export waits in an event loop, where processor time would miss the waiting.
    benchmark::RegisterBenchmark("export", exportFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
    benchmark::RegisterBenchmark("writer", writerAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    const double ours = median(g_exportSeconds);
    const double writer = median(g_writerSeconds);
    // The ratio prints as 0.00 when the writer has no times, which avoids a division by zero.
    std::printf("files=%d types=%d export_s=%.3f writer_s=%.3f ratio=%.2f goal<=3 longest_slice_ms=%lld goal<=16\n",
                kFiles, kTypes, ours, writer, writer > 0 ? ours / writer : 0.0, static_cast<long long>(g_longestSliceMs));
    printLoadAverage();
    // The store goes first, while its directory still exists; deleting the folder object then
    // removes the directory.
    g_hub.reset();
    delete g_folder;
    return 0;
}
