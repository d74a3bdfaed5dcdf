#include <benchmark/benchmark.h>

#include <QApplication>

#include "app/form1.h"
#include "qtbridge/qt_reader.h"
#include "test_pictures.h"
#include "view/view_geometry.h"

// One conversion in the window, as a press of the button runs it after the
// picture is loaded: the capture, the dot grid and the code box.
static void BM_WindowConversion(benchmark::State& state)
{
    Form1 form{Form1::Seams{[](QWidget*, const QString&) { return std::optional<QString>(); },
                            [](QWidget*, const QString&) {}}};
    form.show();
    form.picFrom.SetPicture(PictureFromImage(TestPattern(461, 61), kViewInterior));
    QApplication::processEvents();
    for (auto _ : state) {
        form.Do_Full_Screen();
        benchmark::DoNotOptimize(form.Text1.document());
    }
}
BENCHMARK(BM_WindowConversion)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
