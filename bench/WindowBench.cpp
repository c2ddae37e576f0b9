// Speed of the window on the large fixture (150,000 rows in
// quarex_loc_S3SNDDAT), offscreen, with real clicks on the lists' rows: the
// time from opening the file to the filled object type list, and from a click
// on the table S3SNDDAT to its filled field list (the field count pass). The
// fixture is unpacked to a temporary folder once per run; SW_BENCH_FILE names
// another Access file to open instead (e.g. one bench_large generated).
#include "app/MessageDialogs.h"
#include "app/QtListView.h"
#include "app/Schichtwart_Form.h"

#include <QApplication>
#include <QTest>

#include "LargeFixture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The unpacked large fixture, removed at exit.
class UnpackedFixture {
public:
    UnpackedFixture() {
        if (const char* other = std::getenv("SW_BENCH_FILE"); other && *other) {
            FFile = other;
            return;
        }
        FDir = fs::temp_directory_path() / ("schichtwart-window-bench-" + std::to_string(::getpid()));
        fs::create_directories(FDir);
        FFile = FDir / "quarex_large_v2003.mdb";
        bench::UnpackLargeFixture(FFile);
    }
    ~UnpackedFixture() {
        std::error_code ec;
        if (!FDir.empty()) fs::remove_all(FDir, ec);
    }
    QString File() const { return QString::fromStdString(FFile.string()); }

private:
    fs::path FDir;
    fs::path FFile;
};

const UnpackedFixture& Fixture() {
    static UnpackedFixture fixture;
    return fixture;
}

int RowOf(TQtListView& AView, const QString& ADesc) {
    const int column = AView.ColumnIndexOf(QStringLiteral("Deskriptor"));
    for (int i = 0; i < AView.ItemCount(); ++i)
        if (AView.CellText(i, column) == ADesc) return i;
    return -1;
}

// A mouse click on a list's row through its viewport.
bool ClickRow(TQtListView& AView, const QString& ADesc) {
    QTreeWidgetItem* item = AView.topLevelItem(RowOf(AView, ADesc));
    if (!item) return false;
    QTest::mouseClick(AView.viewport(), Qt::LeftButton, Qt::NoModifier, AView.visualItemRect(item).center());
    QCoreApplication::processEvents();
    return true;
}

// A shown window; every message it would show is answered with OK.
struct ShownWindow {
    TFrm_QuarexSchichtwart Form;
    ShownWindow() {
        SetMessageDialogHook([](const TMessageDialogRequest&, QDialog&) -> std::optional<quint16> { return mrOk; });
        Form.show();
        QCoreApplication::processEvents();
    }
    ~ShownWindow() { SetMessageDialogHook(nullptr); }
    void Open() {
        Form.OpenConnection(ConnectStrForFile(Fixture().File()), Fixture().File());
        QCoreApplication::processEvents();
    }
};

void BM_Window_OpenToTypeList(benchmark::State& state) {
    Fixture();
    std::unique_ptr<ShownWindow> window;  // each made and closed outside the timing
    for (auto _ : state) {
        state.PauseTiming();
        window.reset();
        window = std::make_unique<ShownWindow>();
        state.ResumeTiming();
        window->Open();
        if (window->Form.LVw_ObjTypes().ItemCount() == 0) {
            state.SkipWithError("the type list stayed empty");
            break;
        }
    }
}

void BM_Window_TableClickToFieldList(benchmark::State& state) {
    Fixture();
    std::unique_ptr<ShownWindow> window;  // each made, opened and closed outside the timing
    for (auto _ : state) {
        state.PauseTiming();
        window.reset();
        window = std::make_unique<ShownWindow>();
        window->Open();
        if (!ClickRow(window->Form.LVw_ObjTypes(), QStringLiteral("ABDBSEP3"))) {
            state.SkipWithError("no type ABDBSEP3");
            break;
        }
        state.ResumeTiming();
        if (!ClickRow(window->Form.LVw_ObjTables(), QStringLiteral("S3SNDDAT")) ||
            window->Form.LVw_ObjFields().ItemCount() == 0) {
            state.SkipWithError("the field list of S3SNDDAT stayed empty");
            break;
        }
    }
    if (!window) return;
    // The counts are in the list once the click returns.
    TQtListView& fields = window->Form.LVw_ObjFields();
    const int count = fields.ColumnIndexOf(QStringLiteral("Anz"));
    long long filled = 0;
    for (int i = 0; i < fields.ItemCount(); ++i) filled += fields.CellText(i, count).toLongLong();
    state.counters["fields"] = fields.ItemCount();
    state.counters["filled"] = static_cast<double>(filled);
}

}  // namespace

BENCHMARK(BM_Window_OpenToTypeList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Window_TableClickToFieldList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
