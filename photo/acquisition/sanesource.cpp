/*
 * Drives scanners and still cameras through the SANE C library. The source initialises the library
 * on its first listing, opens a handle by name and passes it to a device object, which closes it
 * when destroyed. The device looks an option up by name for each access, converts between SANE
 * words and doubles or strings, and turns a refused status into a StillError. An acquisition
 * starts a frame, asks its parameters and reads to its end, then repeats for further frames; the
 * raw bytes are left for decodeScan. The source must outlive its devices, because its destructor
 * shuts down the library their handles belong to.
 */
#include "photo/acquisition/sanesource.h"

#include "photo/acquisition/scandecode.h"

#include <sane/sane.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace photo
{

namespace
{

// A whole JPEG file: sent by some camera backends, not named by sane.h.
constexpr int FrameJpeg = 0x0B;

StillError failure(SANE_Status status)
{
    return StillError(QString::fromLocal8Bit(sane_strstatus(status)));
}

OptionUnit unitOf(SANE_Unit u)
{
    switch (u) {
    case SANE_UNIT_PIXEL:
        return OptionUnit::Pixel;
    case SANE_UNIT_BIT:
        return OptionUnit::Bit;
    case SANE_UNIT_MM:
        return OptionUnit::Mm;
    case SANE_UNIT_DPI:
        return OptionUnit::Dpi;
    case SANE_UNIT_PERCENT:
        return OptionUnit::Percent;
    case SANE_UNIT_MICROSECOND:
        return OptionUnit::Microsecond;
    default:
        return OptionUnit::None;
    }
}

// SANE's fixed-point words carry 16 fraction bits, so 98304 becomes 1.5; other types convert as
// plain integers.
double fromWord(SANE_Value_Type type, SANE_Word w)
{
    return type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
}

ScanFrame::Format formatOf(SANE_Frame f)
{
    // Switched as an int because FrameJpeg is not one of SANE_Frame's enumerators.
    switch (int(f)) {
    case SANE_FRAME_GRAY:
        return ScanFrame::Format::Gray;
    case SANE_FRAME_RGB:
        return ScanFrame::Format::Rgb;
    case SANE_FRAME_RED:
        return ScanFrame::Format::Red;
    case SANE_FRAME_GREEN:
        return ScanFrame::Format::Green;
    case SANE_FRAME_BLUE:
        return ScanFrame::Format::Blue;
    case FrameJpeg:
        return ScanFrame::Format::Jpeg;
    default:
        return ScanFrame::Format::Other;
    }
}

// Owns a handle that is already open, and is not copyable because a second copy would close the
// same handle again.
class SaneDevice : public IStillDevice
{
public:
    SaneDevice(SANE_Handle h, StillDeviceInfo info) : m_h(h), m_info(std::move(info)) {}
    ~SaneDevice() override { sane_close(m_h); }
    SaneDevice(const SaneDevice&) = delete;
    SaneDevice& operator=(const SaneDevice&) = delete;

    StillDeviceInfo info() const override { return m_info; }

    QList<StillOption> options() override
    {
        QList<StillOption> out;
        // Option 0 holds the number of options, so the walk starts at 1; the null descriptor past
        // the last option ends it.
        for (int i = 1; const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_h, i); ++i) {
            // Groups are headings without a value, and an inactive option can be neither read nor
            // set at the moment.
            if (!d->name || !*d->name || !SANE_OPTION_IS_ACTIVE(d->cap) || d->type == SANE_TYPE_GROUP)
                continue;
            // A string list ends at a null pointer, while a word list has its length in element 0:
            // {3, 75, 150, 300} gives three values.
            StillOption o;
            o.name = QString::fromLatin1(d->name);
            o.numeric = d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED;
            o.text = d->type == SANE_TYPE_STRING;
            o.unit = unitOf(d->unit);
            if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
                for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
                    o.choices << QString::fromLocal8Bit(*s);
            else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST)
                for (int k = 1; k <= d->constraint.word_list[0]; ++k)
                    o.values << fromWord(d->type, d->constraint.word_list[k]);
            else if (d->constraint_type == SANE_CONSTRAINT_RANGE && o.numeric) {
                // Both ends are in the option's own unit; the step of a SANE range is not carried
                // over.
                o.range = true;
                o.min = fromWord(d->type, d->constraint.range->min);
                o.max = fromWord(d->type, d->constraint.range->max);
            }
            out << o;
        }
        return out;
    }

    double number(const QString& name) override
    {
        const auto [i, d] = find(name);
        if (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED && d->type != SANE_TYPE_BOOL)
            throw failure(SANE_STATUS_INVAL);
        // The backend writes as many bytes as the option's size, which is several words for an
        // array, so the buffer takes them all though just the first element is returned.
        QByteArray buf(std::max<int>(d->size, sizeof(SANE_Word)), '\0');
        check(sane_control_option(m_h, i, SANE_ACTION_GET_VALUE, buf.data(), nullptr));
        SANE_Word w = 0;
        std::memcpy(&w, buf.constData(), sizeof w);
        return fromWord(d->type, w);
    }

    QString text(const QString& name) override
    {
        const auto [i, d] = find(name);
        if (d->type != SANE_TYPE_STRING)
            throw failure(SANE_STATUS_INVAL);
        // The extra zero byte keeps the text terminated even when the backend fills the whole
        // size.
        QByteArray buf(d->size + 1, '\0');
        check(sane_control_option(m_h, i, SANE_ACTION_GET_VALUE, buf.data(), nullptr));
        return QString::fromLocal8Bit(buf.constData());
    }

    void setNumber(const QString& name, double value) override
    {
        const auto [i, d] = find(name);
        SANE_Word w = 0;
        if (d->type == SANE_TYPE_FIXED)
            w = SANE_FIX(value);
        else if (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_BOOL)
            w = SANE_Word(std::lround(value));
        else
            throw failure(SANE_STATUS_INVAL);
        // An array option gets the value in every element.
        const int n = std::max<int>(1, d->size / int(sizeof(SANE_Word)));
        // An option of 1024 bytes with 4-byte words gets 256 copies; a size below one word still
        // gets one.
        QList<SANE_Word> words(n, w);
        check(sane_control_option(m_h, i, SANE_ACTION_SET_VALUE, words.data(), nullptr));
    }

    void setText(const QString& name, const QString& value) override
    {
        const auto [i, d] = find(name);
        if (d->type != SANE_TYPE_STRING)
            throw failure(SANE_STATUS_INVAL);
        QByteArray buf = value.toLocal8Bit();
        // Padded with zeros to the declared size, so that a backend reading that many bytes stays
        // inside the buffer: "Gray" for a size of 10 becomes four characters and six zeros.
        buf.resize(std::max<qsizetype>(buf.size() + 1, d->size), '\0');
        check(sane_control_option(m_h, i, SANE_ACTION_SET_VALUE, buf.data(), nullptr));
    }

    // Gives nothing when the progress handler answers false or the device reports a cancel, and
    // throws StillError on any other bad status.
    std::optional<ScanData> acquire(const ScanProgress& progress) override
    {
        ScanData frames;
        // Ends the acquisition whichever way this leaves.
        struct Cancel {
            // SANE expects sane_cancel after a completed scan too, so a destructor covers normal
            // returns and throws alike.
            SANE_Handle h;
            ~Cancel() { sane_cancel(h); }
        } cancel{m_h};
        for (int pass = 0;; ++pass) {
            check(sane_start(m_h));
            SANE_Parameters p{};
            // Asked after sane_start, since before it SANE gives only an estimate, and again for
            // each frame.
            check(sane_get_parameters(m_h, &p));
            ScanFrame f;
            f.format = formatOf(p.format);
            f.depth = p.depth;
            f.pixelsPerLine = p.pixels_per_line;
            f.bytesPerLine = p.bytes_per_line;
            f.lines = p.lines;
            if (tooLarge(p.pixels_per_line, p.lines)) {
                // Not read: the picture could not be held.
                frames << f;
                // The empty frame still carries its width and line count, from which decodeScan
                // raises PictureTooLarge for raw pixels.
                return frames;
            }
            // SANE gives -1 lines when the height is not known beforehand; progress is then
            // reported as -1 as well.
            const qint64 expected = p.lines > 0 ? qint64(p.lines) * p.bytes_per_line : -1;
            // A three-pass device sends three frames: each a third of the way.
            const int passes =
                p.format == SANE_FRAME_RED || p.format == SANE_FRAME_GREEN || p.format == SANE_FRAME_BLUE ? 3
                                                                                                          : 1;
            QByteArray chunk(64 * 1024, '\0');
            for (;;) {
                // Halfway through the second of three passes this is (100 + 50) / 3 = 50. The cap
                // keeps a frame longer than announced within its own share.
                const int percent =
                    expected > 0
                        ? int((pass * 100 + 100 * std::min<qint64>(f.data.size(), expected) / expected) /
                              passes)
                        : -1;
                if (progress && !progress(percent))
                    return std::nullopt;
                SANE_Int got = 0;
                const SANE_Status s =
                    sane_read(m_h, reinterpret_cast<SANE_Byte*>(chunk.data()), SANE_Int(chunk.size()), &got);
                // This ends one frame, not necessarily the scan; last_frame below decides whether
                // another follows.
                if (s == SANE_STATUS_EOF)
                    break;
                if (s == SANE_STATUS_CANCELLED)
                    return std::nullopt;
                if (s != SANE_STATUS_GOOD)
                    throw failure(s);
                f.data.append(chunk.constData(), got);
            }
            // Drops an unfinished last line: 1000 bytes at 300 a line keep 900. JPEG data is
            // compressed, so its length has nothing to do with lines.
            if (f.format != ScanFrame::Format::Jpeg && f.bytesPerLine > 0)
                f.data.truncate(f.data.size() - f.data.size() % f.bytesPerLine);
            frames << f;
            // Stops after three frames even if the device never marks one as the last.
            if (p.last_frame || pass >= 2)
                break;
        }
        // Answering false even here discards the finished frames.
        if (progress && !progress(100))
            return std::nullopt;
        return frames;
    }

private:
    // Walks the descriptors anew on each call, because setting one option can switch others on or
    // off. An inactive option is treated as a missing one, and both throw.
    std::pair<int, const SANE_Option_Descriptor*> find(const QString& name)
    {
        const QByteArray n = name.toLatin1();
        for (int i = 1; const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_h, i); ++i)
            if (d->name && n == d->name) {
                if (!SANE_OPTION_IS_ACTIVE(d->cap))
                    break;
                return {i, d};
            }
        throw failure(SANE_STATUS_UNSUPPORTED);
    }

    static void check(SANE_Status s)
    {
        if (s != SANE_STATUS_GOOD)
            throw failure(s);
    }

    SANE_Handle m_h;
    StillDeviceInfo m_info;
};

} // namespace

SaneStillSource::~SaneStillSource()
{
    if (m_inited)
        sane_exit();
}

void SaneStillSource::init()
{
    if (m_inited)
        return;
    SANE_Int version = 0;
    const SANE_Status s = sane_init(&version, nullptr);
    if (s != SANE_STATUS_GOOD)
        throw failure(s);
    // Set only after success, so a failed initialisation is tried again on the next call.
    m_inited = true;
}

QList<StillDeviceInfo> SaneStillSource::devices()
{
    init();
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network devices as well as local ones.
    const SANE_Status s = sane_get_devices(&list, SANE_FALSE);
    if (s != SANE_STATUS_GOOD)
        throw failure(s);
    QList<StillDeviceInfo> out;
    // The list and its strings belong to SANE and last only until the next listing, so they are
    // copied out.
    for (const SANE_Device** d = list; d && *d; ++d)
        out << StillDeviceInfo{QString::fromLocal8Bit((*d)->name), QString::fromLocal8Bit((*d)->vendor),
                               QString::fromLocal8Bit((*d)->model), QString::fromLocal8Bit((*d)->type)};
    return out;
}

std::unique_ptr<IStillDevice> SaneStillSource::open(const QString& name)
{
    QList<StillDeviceInfo> all = devices();
    // A name that is not in the list is still tried, with nothing but the name known about it. The
    // listing above also makes sure the library is initialised before sane_open.
    StillDeviceInfo info{name, {}, {}, {}};
    for (const StillDeviceInfo& d : all)
        if (d.name == name)
            info = d;
    SANE_Handle h = nullptr;
    const SANE_Status s = sane_open(name.toLocal8Bit().constData(), &h);
    if (s != SANE_STATUS_GOOD)
        throw failure(s);
    return std::make_unique<SaneDevice>(h, info);
}

} // namespace photo
