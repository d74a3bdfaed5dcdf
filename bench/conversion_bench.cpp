#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>

#include "app/form1.h"
#include "picture_writers.h"
#include "test_pictures.h"
#include "view/conversion.h"

namespace {

// A picture of the view's size as a PNG in memory, so no disk is timed.
const QByteArray& Png()
{
    static const QByteArray png = EncodeWithQt(TestPattern(461, 61), "png");
    return png;
}

MemorySource PngSource()
{
    return MemorySource(reinterpret_cast<const std::uint8_t*>(Png().constData()), std::size_t(Png().size()));
}

}  // namespace

// The command line's conversion: decode, compose, capture, encode.
static void BM_Conversion(benchmark::State& state)
{
    const ConversionSettings settings;
    for (auto _ : state) {
        MemorySource source = PngSource();
        benchmark::DoNotOptimize(Convert({source, "bench"}, settings).frames);
    }
}
BENCHMARK(BM_Conversion)->Unit(benchmark::kMicrosecond);

// One press of the window's button once the file is chosen: the conversion
// with its views, then both views, the dot grid and the code box shown.
static void BM_WindowConversion(benchmark::State& state)
{
    Form1 form{Form1::Seams{[](QWidget*, const QString&) { return std::optional<QString>(); },
                            [](QWidget*, const QString&) {}}};
    form.show();
    QApplication::processEvents();
    ConversionSettings settings;
    settings.background = ButtonFace();
    settings.view = true;
    for (auto _ : state) {
        MemorySource source = PngSource();
        ConversionResult result = Convert({source, "bench"}, settings);
        form.picFrom.Show(*result.view);
        form.Do_Full_Screen(std::move(*result.capture));
        benchmark::DoNotOptimize(form.Text1.document());
    }
}
BENCHMARK(BM_WindowConversion)->Unit(benchmark::kMicrosecond);

// A change in the conversion settings of a 600 x 150 logo held in memory: every change converts
// it again and shows it, so this is the wait after a click. Fit and unplaced take turns.
static void BM_SettingChange(benchmark::State& state)
{
    TestFiles files;
    Form1 form{Form1::Seams{[](QWidget*, const QString&) { return std::optional<QString>(); },
                            [](QWidget*, const QString&) {}}};
    form.show();
    form.OpenPicture(files.Save(TestPattern(600, 150), "logo.png"));
    auto& fit = dynamic_cast<QCheckBox&>(form.Settings.Control("fit").Widget());
    for (auto _ : state) {
        fit.setChecked(!fit.isChecked());
        benchmark::DoNotOptimize(form.Text1.document());
    }
}
BENCHMARK(BM_SettingChange)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
