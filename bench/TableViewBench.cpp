// Speed of the window's table view on a table of 1,000,000 rows, offscreen,
// with real clicks: from the click on the table's row to the first painted
// page of the grid (counting the rows and reading the first block), and from
// Ctrl+End to the painted last page. The Access file (one table "big": id,
// txt, val) is generated once by the engine and cached beside the benchmark
// (SW_BENCH_CACHE_DIR); SW_BENCH_ROWS sets another row count.
#include "app/AccessBrowserView.h"
#include "app/MessageDialogs.h"
#include "app/Schichtwart_Form.h"
#include "app/TableGridModel.h"
#include "generaldb/ADOAccessProvider.h"
#include "generaldb/GeneralDB.h"

#include <QApplication>
#include <QFileInfo>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

int RowCount()
{
    bool ok = false;
    const int rows = qEnvironmentVariableIntValue("SW_BENCH_ROWS", &ok);
    return ok && rows > 0 ? rows : 1000000;
}

// The generated file, made once.
QString BigFile()
{
    static const QString file = [] {
        const fs::path path = fs::path(SW_BENCH_CACHE_DIR) / ("table-view-" + std::to_string(RowCount()) + ".mdb");
        const QString name = QString::fromStdString(path.string());
        if (fs::exists(path))
            return name;
        const QString partial = name + QStringLiteral(".part.mdb");
        fs::remove(partial.toStdString());
        const QString connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(partial);
        CreateAccessDatabase(connection);
        {
            TGeneralDB db;
            db.DBOpen(connection);
            db.QUERY_ExecSQL(QStringLiteral("CREATE TABLE big (id INTEGER, txt VARCHAR(20), val DOUBLE)"));
            db.QUERY_ExecSQL(QStringLiteral("INSERT INTO big (id, txt, val) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
                                            "SELECT i + 1 FROM n WHERE i < %1) SELECT i, 'Zeile ' || i, i * 0.5 FROM n")
                                 .arg(RowCount() - 1));
            db.DBClose();
        }
        fs::rename(partial.toStdString(), path);
        return name;
    }();
    return file;
}

// A shown window on the file, in the table view; every message answered with OK.
struct ShownTableView {
    TFrm_QuarexSchichtwart Form;
    ShownTableView()
    {
        SetMessageDialogHook([](const TMessageDialogRequest&, QDialog&) -> std::optional<quint16> { return mrOk; });
        Form.resize(960, 640);
        Form.show();
        Form.OpenFile(BigFile());
        QCoreApplication::processEvents();
    }
    ~ShownTableView() { SetMessageDialogHook(nullptr); }
    QTableView* Grid() const { return Form.findChild<QTableView*>(QStringLiteral("Grd_Rows")); }
    // A click on the table's row in the list; true when the grid then has every row.
    bool ClickBig()
    {
        auto* list = Form.findChild<QTreeWidget*>(QStringLiteral("LVw_BrowserTables"));
        const auto items = list->findItems(QStringLiteral("big"), Qt::MatchExactly, 0);
        if (items.size() != 1)
            return false;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(items[0]).center());
        return Grid()->model()->rowCount() == RowCount();
    }
};

void BM_TableView_ClickToFirstPaint(benchmark::State& state)
{
    BigFile();
    std::unique_ptr<ShownTableView> window;  // each made and closed outside the timing
    for (auto _ : state) {
        state.PauseTiming();
        window.reset();
        window = std::make_unique<ShownTableView>();
        state.ResumeTiming();
        if (!window->ClickBig()) {
            state.SkipWithError("the grid did not show the table's rows");
            break;
        }
        window->Grid()->viewport()->grab();  // the first page painted
    }
    if (window)
        state.counters["cached_rows"] =
            qobject_cast<TTableGridModel*>(window->Grid()->model())->Window()->CachedRows();
}

void BM_TableView_CtrlEndToLastPage(benchmark::State& state)
{
    BigFile();
    std::unique_ptr<ShownTableView> window;
    for (auto _ : state) {
        state.PauseTiming();
        window.reset();
        window = std::make_unique<ShownTableView>();
        if (!window->ClickBig()) {
            state.SkipWithError("the grid did not show the table's rows");
            break;
        }
        window->Grid()->viewport()->grab();
        window->Grid()->setFocus();
        state.ResumeTiming();
        QTest::keyClick(window->Grid(), Qt::Key_End, Qt::ControlModifier);
        window->Grid()->viewport()->grab();  // the last page painted
        if (window->Grid()->currentIndex().row() != RowCount() - 1) {
            state.SkipWithError("Ctrl+End did not reach the last row");
            break;
        }
    }
}

}  // namespace

BENCHMARK(BM_TableView_ClickToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_TableView_CtrlEndToLastPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
