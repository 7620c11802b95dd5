/*
 * Reads a DICOM file and delivers its frames as pictures at a planned rate. open() loads the file,
 * checks its pixel layout, decodes the first frame for the dimensions, then works out the file's
 * own rate and from it which source frames to repeat or skip. After that the caller alternates
 * nextFrame(), which picks and decodes a source frame, with currentImage(), which converts it to a
 * QImage. An output rate has to be set before open(), because the plan is made there. The state
 * lives in one private object that each open() replaces.
 */
#include "dicom/qdicomdecoder.h"

#include "dicom/qdicomdecoder_p.h"
#include "dicom/qdicomdecodercolour.h"

#include "dcmtk/dcmdata/dcrledrg.h"
#include "dcmtk/dcmimgle/dcmimage.h"
#include "dcmtk/dcmjpeg/djdecode.h"
#include "dcmtk/dcmjpls/djdecode.h"
// Colour images (RGB, YCbCr, palette) render through this registration,
// made once when the library is loaded.
#include "dcmtk/dcmimage/diregist.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace {

// The decompression codecs are registered once for the whole process: a
// registration per open would race between decoders on worker threads.
struct CodecRegistration
{
    CodecRegistration()
    {
        DcmRLEDecoderRegistration::registerCodecs();
        DJDecoderRegistration::registerCodecs();
        DJLSDecoderRegistration::registerCodecs();
    }
    // Undoes the registrations in reverse order when the process or library shuts down.
    ~CodecRegistration()
    {
        DJLSDecoderRegistration::cleanup();
        DJDecoderRegistration::cleanup();
        DcmRLEDecoderRegistration::cleanup();
    }
};
const CodecRegistration s_codecs;

double acceptedRate(double value)
{
    // NaN fails both comparisons and so gives 0.0 like a value out of range; callers test for a
    // rate above 0.
    return value >= 0.1 && value <= vdx::dicom::kMaxFrameRate ? value : 0.0;
}

} // namespace

struct QDicomDecoder::Private
{
    // Members are destroyed in reverse order of declaration, so `image`, declared first, would
    // otherwise outlive the file object it reads from.
    ~Private() { image.reset(); } // the image refers to fileFormat

    std::unique_ptr<DicomImage> image;
    long imageFrame = -1; // source frame of `image`
    unsigned long currentSource = 0;
    DcmFileFormat fileFormat;
    // Points into fileFormat, which owns it; it must not be deleted or used after fileFormat is
    // gone.
    DcmDataset *dataset = nullptr;
    E_TransferSyntax xfer = EXS_Unknown;
    // Lets DCMTK load the pixel data of the frames it needs instead of the whole element, which
    // matters for long clips.
    unsigned long imageFlags = CIF_UsePartialAccessToPixelData;
    FrameRate rate; // of the delivered sequence
    double fps = 0; // the same, as a number
    unsigned width = 0;
    unsigned height = 0;
    bool monochrome = false;
    unsigned frameIndex = 0;
    unsigned frameStep = 1;
    unsigned frameRepeat = 1;
    unsigned repeatLeft = 0;
    // The requested delivery rate: exact, or as a double (resolved at open).
    FrameRate outputRate;
    // Zero or less means no output rate was asked for; framePlan then chooses between stepping,
    // repeating and leaving the rate alone.
    double outputFrameRate = -1;
    // With an output rate the delivered frame i shows source frame
    // floor(i * listRate / outputRate); computed per frame, not stored.
    bool useList = false;
    FrameRate listRate;
    qint64 listCount = 0;
    qint64 listPos = 0;
    QString error;
    QString name; // the file's, for the messages
    bool atEnd = false;
    bool singleImage = false;
    unsigned numberOfFrames = 0;
    bool ybrToRgb = false;

    void makeImage(unsigned long frame)
    {
        // Repeated deliveries of one source frame cost a single decode. After a failure `image` is
        // null, so the same frame is tried again.
        if (long(frame) == imageFrame && image)
            return;
        // The old image is released before the new one is built, so two decoded frames are not
        // held at once.
        image.reset();
        imageFrame = long(frame);
        image.reset(new (std::nothrow) DicomImage(&fileFormat, xfer, imageFlags, frame, 1));
        if (!image || image->getStatus() != EIS_Normal) {
            const char *why = image ? DicomImage::getString(image->getStatus()) : "out of memory";
            error = QStringLiteral("%1: frame %2 of %3 cannot be decoded (%4)")
                        .arg(name)
                        .arg(frame + 1)
                        .arg(numberOfFrames)
                        .arg(QLatin1String(why));
            qDebug().noquote() << error;
            // A null image is the sign of failure that open() and currentImage() test; the reason
            // stays in `error`.
            image.reset();
        }
    }

    FrameRate fileRate() const;
    void framePlan();
};

QDicomDecoder::QDicomDecoder(QObject *parent) : QObject(parent), d(std::make_unique<Private>()) {}

QDicomDecoder::~QDicomDecoder() = default;

// A quick look at the first 132 bytes. It says nothing about the rest of the file;
// isWholeDicomFile answers that by loading it.
bool QDicomDecoder::isValidDicomFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(132);
    file.close();
    if (head.size() < 132) {
        qDebug() << "Data length < 132";
        return false;
    }
    // The 128-byte preamble is free for applications (TIFF headers and the
    // like): only the marker after it tells a DICOM file.
    if (head.mid(128, 4) != QByteArrayLiteral("DICM")) {
        qDebug() << "DICM string not found";
        return false;
    }
    return true;
}

// Loads the file and checks that its pixel layout is not refused, without decoding a picture.
// `why` may be null here.
bool QDicomDecoder::isWholeDicomFile(const QString &path, QString *why)
{
    DcmFileFormat file;
    QString reason;
    if (!vdx::dicom::loadFile(path, file, &reason)) {
        if (why)
            *why = reason;
        return false;
    }
    DcmDataset *dataset = file.getDataset();
    const vdx::dicom::PixelLayout layout = vdx::dicom::pixelLayout(dataset, dataset->getOriginalXfer());
    if (!layout.refusal.isEmpty()) {
        if (why)
            *why = QFileInfo(path).fileName() + QStringLiteral(": ") + layout.refusal;
        return false;
    }
    return true;
}

void QDicomDecoder::setOutputFrameRate(double rate)
{
    d->outputFrameRate = rate;
    // Clears an exact rate set earlier, which framePlan would otherwise prefer to this number.
    d->outputRate = {};
}

void QDicomDecoder::setOutputFrameRate(FrameRate rate)
{
    d->outputRate = rate;
    // The number is kept beside the exact rate because framePlan and open() test it to learn
    // whether an output rate was requested.
    d->outputFrameRate = rate.value();
}

// An invalid rate loses to the other one, and with both invalid the result is invalid. Equal rates
// give `a`.
QDicomDecoder::FrameRate QDicomDecoder::faster(FrameRate a, FrameRate b)
{
    if (!a.isValid())
        return b;
    if (!b.isValid())
        return a;
    return vdx::dicom::compare(b, a) > 0 ? b : a;
}

// Not empty does not mean that open() failed: a remark on the layout or a frame that could not be
// decoded is reported here as well.
QString QDicomDecoder::errorString() const
{
    return d->error;
}

bool QDicomDecoder::open(const QString &path)
{
    // The requested rate was set before this call and has to survive the replacement of the
    // private object, which clears everything left from the previous file.
    const double outputFrameRate = d->outputFrameRate;
    const FrameRate outputRate = d->outputRate;
    d = std::make_unique<Private>();
    d->outputFrameRate = outputFrameRate;
    d->outputRate = outputRate;
    if (!vdx::dicom::loadFile(path, d->fileFormat, &d->error))
        return false;
    d->dataset = d->fileFormat.getDataset();
    d->xfer = d->dataset->getOriginalXfer();

    const QString name = QFileInfo(path).fileName();
    d->name = name;
    const vdx::dicom::PixelLayout layout = vdx::dicom::pixelLayout(d->dataset, d->xfer);
    // The frames are located only when the layout is accepted and can be rendered; otherwise the
    // layout's own refusal, possibly empty, decides.
    const QString refusal = layout.refusal.isEmpty() && layout.renderable
                                ? vdx::dicom::locateFrames(d->dataset, d->xfer, layout.frames)
                                : layout.refusal;
    if (!refusal.isEmpty()) {
        d->error = name + QStringLiteral(": ") + refusal;
        qDebug().noquote() << "Refused:" << d->error;
        return false;
    }
    if (!layout.note.isEmpty())
        d->error = name + QStringLiteral(": ") + layout.note;
    d->numberOfFrames = static_cast<unsigned>(layout.frames);
    // Decoding the first frame here supplies the width, height and colour type. currentImage()
    // relies on them for the later frames too.
    if (layout.renderable)
        d->makeImage(0);
    if (d->image) {
        d->width = static_cast<unsigned>(d->image->getWidth());
        d->height = static_cast<unsigned>(d->image->getHeight());
        d->monochrome = d->image->isMonochrome();
    } else {
        // Nothing can be rendered: at most one (empty) frame.
        d->numberOfFrames = layout.frames > 0 ? 1 : 0;
    }
    d->singleImage = d->numberOfFrames <= 1;

    const QString manufacturer = vdx::dicom::text(d->dataset, DCM_Manufacturer);
    const QString photometric = vdx::dicom::text(d->dataset, DCM_PhotometricInterpretation);
    // A maker's files labelled RGB over a YCbCr stream; beyond them, the
    // stream's own markers tell, where DCMTK takes the label's word and leaves
    // the triples as they are. A file labelled YCbCr of any kind DCMTK
    // converts itself, so the maker's rule would convert it twice.
    const bool makerRule = manufacturer == QLatin1String("TELEMED") && !photometric.startsWith(QLatin1String("YBR_"))
                           && d->xfer == EXS_JPEGProcess1;
    d->ybrToRgb = makerRule || (photometric == QLatin1String("RGB") && layout.ycbcrStream);
    if (d->ybrToRgb && !makerRule)
        qDebug() << "The JPEG stream holds YCbCr under the label RGB: its colours are converted";
    qDebug() << "numberofFrames" << d->numberOfFrames;

    // The order matters: framePlan reads the file's rate from `rate` and overwrites it with the
    // delivered one.
    d->rate = d->fileRate();
    d->framePlan();
    // Two plans are refused: one with more frames than frameCount() can return as an int, and a
    // requested rate that could not be turned into a valid exact rate.
    if (d->listCount > INT_MAX || (d->outputFrameRate > 0 && !d->useList)) {
        d->error = name + QStringLiteral(": no frame plan for the output rate %1").arg(d->outputFrameRate);
        qDebug().noquote() << d->error;
        return false;
    }
    return true;
}

// Tries the timing attributes in order of preference: frame time, actual frame duration, cine
// rate, recommended display rate, the frame-time vector and at last 25 frames per second. A source
// is passed over when it yields less than 0.1 frames per second.
QDicomDecoder::FrameRate QDicomDecoder::Private::fileRate() const
{
    using vdx::dicom::decimalValue;
    using vdx::dicom::fromDouble;
    // The exact value of an attribute, or of its number when the text is no
    // plain decimal.
    const auto exact = [this](const DcmTagKey &key, double value) {
        const FrameRate r = decimalValue(vdx::dicom::text(dataset, key));
        return r.isValid() ? r : fromDouble(value);
    };
    const FrameRate thousand{1000, 1};
    // The rate attributes the file holds that give no rate, named with
    // their text, for the log: the clip is then timed by what comes next.
    QStringList unusable;
    const auto note = [this, &unusable](const DcmTagKey &key, const char *name) {
        bool present = false;
        const QString text = vdx::dicom::text(dataset, key, &present);
        // Attributes that are absent are not noted, so a file that simply lacks timing falls
        // through to a later source without a log line.
        if (present)
            unusable << QStringLiteral("%1 \"%2\"").arg(QLatin1String(name), text.trimmed());
    };
    FrameRate r;
    QString source;
    const double frameTime = vdx::dicom::number(dataset, DCM_FrameTime);
    // The frame time is in milliseconds: 40 gives 1000 / 40 = 25 frames per second. A time of
    // 20000 passes this test but yields 0.05 and is rejected by the next one.
    if (frameTime > 0.1)
        r = vdx::dicom::quotient(thousand, exact(DCM_FrameTime, frameTime));
    if (r.value() >= 0.1)
        return r;
    note(DCM_FrameTime, "FrameTime");
    const double duration = vdx::dicom::number(dataset, DCM_ActualFrameDuration);
    r = duration > 0.1 ? vdx::dicom::quotient(thousand, exact(DCM_ActualFrameDuration, duration)) : FrameRate();
    source = QStringLiteral("its ActualFrameDuration");
    if (r.value() < 0.1) {
        note(DCM_ActualFrameDuration, "ActualFrameDuration");
        const double cine = acceptedRate(vdx::dicom::number(dataset, DCM_CineRate));
        r = cine > 0 ? exact(DCM_CineRate, cine) : FrameRate();
        source = QStringLiteral("its CineRate");
    }
    if (r.value() < 0.1) {
        note(DCM_CineRate, "CineRate");
        const double recommended = acceptedRate(vdx::dicom::number(dataset, DCM_RecommendedDisplayFrameRate));
        r = recommended > 0 ? exact(DCM_RecommendedDisplayFrameRate, recommended) : FrameRate();
        source = QStringLiteral("its RecommendedDisplayFrameRate");
    }
    if (r.value() < 0.1) {
        note(DCM_RecommendedDisplayFrameRate, "RecommendedDisplayFrameRate");
        r = vdx::dicom::frameTimeVectorRate(dataset, numberOfFrames);
        source = QStringLiteral("the mean of its frame-time vector");
    }
    if (r.value() < 0.1) {
        r = FrameRate{25, 1};
        source = QStringLiteral("the default rate");
    }
    if (!unusable.isEmpty())
        qDebug().noquote() << QStringLiteral("The file's own timing is unusable (%1): the clip is played at %2 "
                                             "frames per second, %3")
                                  .arg(unusable.join(QStringLiteral(", ")))
                                  .arg(r.value(), 0, 'f', 3)
                                  .arg(source);
    return r;
}

// Fits the clip to the requested rate, or without one brings it into the range of 17.5 to 35
// frames per second by whole steps or repeats. The playing time is kept, apart from rounding.
void QDicomDecoder::Private::framePlan()
{
    using namespace vdx::dicom;
    frameStep = 1;
    frameRepeat = 1;
    FrameRate out = outputRate;
    if (!out.isValid() && outputFrameRate > 0) {
        // The clip's own rate, handed back as a double, is that rate exactly.
        out = outputFrameRate == rate.value() ? rate : fromDouble(outputFrameRate);
    }
    if (outputFrameRate > 0) {
        if (!out.isValid())
            return;
        useList = true;
        // The source rate is saved before `rate` becomes the output rate. 100 frames at 25 with an
        // output rate of 50 make a list of 200.
        listRate = rate;
        listCount = roundOfProduct(qint64(numberOfFrames), out, rate);
        rate = out;
        frameRepeat =
            numberOfFrames > 0 ? static_cast<unsigned>(std::min<qint64>(listCount / numberOfFrames, UINT_MAX)) : 1;
    } else if (compare(rate, FrameRate{35, 1}) > 0) {
        // At 60 frames per second the step is 60 / 35 rounded up, 2: each second frame is shown,
        // at 30.
        frameStep = static_cast<unsigned>(ceilOf(scaled(rate, 1, 35)));
        rate = scaled(rate, 1, frameStep);
    } else if (compare(rate, FrameRate{35, 2}) < 0) {
        // At 10 frames per second the repeat is 17.5 / 10 rounded up, 2: each frame is shown
        // twice, at 20.
        frameRepeat = static_cast<unsigned>(ceilOf(quotient(FrameRate{35, 2}, rate)));
        rate = scaled(rate, frameRepeat, 1);
    }
    fps = rate.value();
}

// Returns true at the end of the clip and false when a frame was taken, so a loop runs while the
// result is false. Once reached, the end stays until the next open().
bool QDicomDecoder::nextFrame()
{
    if (d->atEnd)
        return true;
    unsigned long source = 0;
    if (d->useList) {
        if (d->listPos >= d->listCount) {
            d->atEnd = true;
            return true;
        }
        // With a source rate of 25 and an output rate of 50, the positions 0, 1, 2, 3 show the
        // source frames 0, 0, 1, 1.
        const qint64 at = vdx::dicom::floorOfProduct(d->listPos, d->listRate, d->rate);
        ++d->listPos;
        source = at < qint64(d->numberOfFrames) ? static_cast<unsigned long>(at) : d->numberOfFrames - 1;
    } else {
        // Takes a new source frame only when the repeats of the last one are used up: a step of 2
        // over five frames gives 0, 2, 4, and a repeat of 2 gives 0, 0, 1, 1 and so on.
        if (d->repeatLeft == 0) {
            if (d->frameIndex >= d->numberOfFrames) {
                d->atEnd = true;
                return true;
            }
            d->currentSource = d->frameIndex;
            d->frameIndex += d->frameStep;
            d->repeatLeft = d->frameRepeat;
        }
        source = d->currentSource;
        --d->repeatLeft;
    }
    // A repeated source frame keeps its decoded image.
    d->makeImage(source);
    // False is also returned when the frame could not be decoded. The clip goes on, and
    // currentImage() hands out a null picture for it.
    return false;
}

// The return value tells whether the clip has ended, not whether there is a picture; for that the
// caller tests `out` for null.
bool QDicomDecoder::currentImage(QImage &out)
{
    if (!d->image) {
        out = QImage();
        return d->atEnd;
    }
    const int w = static_cast<int>(d->width);
    const int h = static_cast<int>(d->height);
    const unsigned long channels = d->monochrome ? 1 : 3;
    // Frame 0 is right for each source frame, as the DicomImage was built with a single one. The
    // buffer belongs to that image and goes with it, hence the copy into `out`.
    const auto *data = static_cast<const uchar *>(d->image->getOutputData(8, 0, 0));
    // The loops below trust the width and height of the first frame. 640 by 480 in colour needs
    // 921600 bytes; a frame that provides less is refused before anything is read.
    if (!data || d->image->getOutputDataSize(8) < static_cast<unsigned long>(w) * h * channels) {
        d->error = QStringLiteral("%1: frame %2 of %3 gives no picture")
                       .arg(d->name)
                       .arg(d->imageFrame + 1)
                       .arg(d->numberOfFrames);
        qDebug().noquote() << d->error;
        out = QImage();
        return d->atEnd;
    }
    out = QImage(w, h, QImage::Format_ARGB32);
    if (out.isNull())
        return d->atEnd;
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        // The rows of the decoded buffer follow each other without padding, whereas QImage rows
        // are reached through scanLine. The widening to size_t comes first, so the offset of a
        // large picture does not overflow an int.
        const uchar *src = data + static_cast<size_t>(y) * w * channels;
        if (channels == 1) {
            for (int x = 0; x < w; ++x)
                line[x] = qRgb(src[x], src[x], src[x]);
        } else if (d->ybrToRgb) {
            for (int x = 0; x < w; ++x, src += 3)
                line[x] = vdx::dicom::ybrToRgb(src[0], src[1], src[2]);
        } else {
            for (int x = 0; x < w; ++x, src += 3)
                line[x] = qRgb(src[0], src[1], src[2]);
        }
    }
    return d->atEnd;
}

// The rate of delivery after stepping, repeating or the requested output rate, which can differ
// from the rate stored in the file.
double QDicomDecoder::frameRate() const
{
    return d->fps;
}

QDicomDecoder::FrameRate QDicomDecoder::exactFrameRate() const
{
    return d->rate;
}

unsigned QDicomDecoder::imageWidth() const
{
    return d->width;
}

unsigned QDicomDecoder::imageHeight() const
{
    return d->height;
}

int QDicomDecoder::frameCount() const
{
    if (d->useList)
        return static_cast<int>(std::min<qint64>(d->listCount, INT_MAX));
    // Rounded up, because the frame at the start of an incomplete step is shown too: five frames
    // with a step of 2 give (5 + 1) / 2 = 3, the frames 0, 2 and 4.
    const qint64 sources = (qint64(d->numberOfFrames) + d->frameStep - 1) / d->frameStep;
    return static_cast<int>(std::min<qint64>(sources * d->frameRepeat, INT_MAX));
}

// Judged by the source frames, so a single picture that the plan repeats still counts as one.
bool QDicomDecoder::isSingleImage() const
{
    return d->singleImage;
}
