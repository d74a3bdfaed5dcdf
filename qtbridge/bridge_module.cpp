// The Qt bridge as a module that is opened only when a picture needs it, so
// that the common formats never load Qt.
#include <QtGlobal>
#include <cstdio>

#include "input/reader_module_entry.h"
#include "qtbridge/qt_reader.h"

namespace {

// The command line's standard error carries its own one-line messages only;
// the readers' chatter would break that.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "vfdconv: %s\n", qPrintable(message.section(QLatin1Char('\n'), 0, 0)));
        std::_Exit(1);
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int vfdconv_read_picture(int format, ByteSource* source,
                                                                           RowSink* sink, const Limits* limits,
                                                                           char* error, std::size_t errorSize,
                                                                           int* kind)
{
    static const bool quiet = (qInstallMessageHandler(QuietMessages), true);
    (void)quiet;
    return RunReaderEntry(error, errorSize, kind,
                          [&] { ReadQt(static_cast<PictureFormat>(format), *source, *sink, *limits); });
}
