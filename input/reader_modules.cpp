#include "input/reader_modules.h"

#include <exception>

#include "base/program_module.h"
#include "input/picture_fault.h"

ReadPictureEntry OpenReaderModule(const std::string& module, PictureFormat format)
{
    // The libraries the module loads stay in use, and it stays open for the run.
    const std::string file = "vfdconv-" + module + ".so";
    const ModuleEntry found = FindModuleEntry(file, kReaderEntryName, "reader");
    if (found.address == nullptr)
        throw PictureFault(std::string(DisplayName(format)) + " needs the module " + file + ", " + found.fault,
                           ErrorKind::Unsupported);
    return reinterpret_cast<ReadPictureEntry>(found.address);
}

namespace {

// The sink as a module is given it: what the sink throws is kept here and
// thrown again once the module has returned, so that nothing thrown crosses
// into the module and the fault keeps its own type; the reader is told that
// no more rows are wanted.
class GuardedSink final : public RowSink {
public:
    explicit GuardedSink(RowSink& sink) : sink_(sink) { }
    Size Needs() const override { return sink_.Needs(); }
    std::optional<Size> LeastSize(Size full) const override { return sink_.LeastSize(full); }
    void Begin(const RowFormat& format) override
    {
        Guard([&] { sink_.Begin(format); });
    }
    void BeginReduced(const RowFormat& format, Size original) override
    {
        Guard([&] { sink_.BeginReduced(format, original); });
    }
    bool Take(const PictureRow& row) override
    {
        bool more = false;
        Guard([&] { more = sink_.Take(row); });
        return more && !fault_;
    }
    void RethrowFault() const
    {
        if (fault_)
            std::rethrow_exception(fault_);
    }

private:
    template <typename Call> void Guard(Call call) noexcept
    {
        if (fault_)
            return;
        try {
            call();
        } catch (...) {
            fault_ = std::current_exception();
        }
    }

    RowSink& sink_;
    std::exception_ptr fault_;
};

void ReadThroughModule(const std::string& module, PictureFormat format, ByteSource& source, RowSink& sink,
                       const Limits& limits)
{
    const ReadPictureEntry entry = OpenReaderModule(module, format);
    GuardedSink guarded(sink);
    char error[512] = {};
    int kind = static_cast<int>(ErrorKind::Internal);
    const int read = entry(static_cast<int>(format), &source, &guarded, &limits, error, sizeof error, &kind);
    // The sink's own fault first: the reader only stopped because of it.
    guarded.RethrowFault();
    if (!read)
        throw PictureFault(error, static_cast<ErrorKind>(kind));
}

}  // namespace

OutsideReaders ReaderModules() { return {ReadThroughModule}; }
