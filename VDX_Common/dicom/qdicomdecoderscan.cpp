// The nesting of a file's sequences, measured before DCMTK parses it. DCMTK's
// parser descends a few calls per sequence and per item, so a file of a few
// megabytes nesting thousands of levels runs it off the end of the stack and
// takes the whole program with it, whatever the stack's size (a file of N
// bytes can nest N / 16 levels). This walk follows the element stream as
// DCMTK's parser does (the same stream classes, data dictionary, transfer
// syntax rules and length fields), with its own stack of open sequences and
// items on the heap, and skips every value it does not need by its length,
// so that pixel data is never read.

#include "dicom/qdicomdecoder_p.h"

#include "dcmtk/dcmdata/dcistrmf.h"
#include "dcmtk/dcmdata/dcobject.h"
#include "dcmtk/dcmdata/dctag.h"
#include "dcmtk/dcmdata/dcvr.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cctype>
#include <string>
#include <vector>

namespace {

constexpr Uint32 kUndefinedLength = 0xFFFFFFFFu;
constexpr Uint16 kItemGroup = 0xFFFE;
constexpr Uint16 kItem = 0xE000;
constexpr Uint16 kItemEnd = 0xE00D;
constexpr Uint16 kSequenceEnd = 0xE0DD;
// The fewest bytes a further level can take: an implicit sequence header and
// an item header, without their delimiters (a parser descends before it
// finds out that they are missing).
constexpr Uint64 kLevelBytes = 16;
// Deflate packs at most this many bytes into one.
constexpr Uint64 kInflation = 1032;

struct Encoding
{
    E_TransferSyntax xfer = EXS_LittleEndianExplicit;
    bool explicitVr = true;
    bool bigEndian = false;
};

Encoding encodingOf(E_TransferSyntax xfer)
{
    const DcmXfer syntax(xfer);
    return {xfer, syntax.isExplicitVR(), syntax.getByteOrder() == EBO_BigEndian};
}

Uint16 u16(const Uint8 *b, bool big)
{
    return big ? Uint16((b[0] << 8) | b[1]) : Uint16(b[0] | (b[1] << 8));
}

Uint32 u32(const Uint8 *b, bool big)
{
    return big ? (Uint32(b[0]) << 24) | (Uint32(b[1]) << 16) | (Uint32(b[2]) << 8) | b[3]
               : Uint32(b[0]) | (Uint32(b[1]) << 8) | (Uint32(b[2]) << 16) | (Uint32(b[3]) << 24);
}

// Two bytes that name a standard VR, as DCMTK's guess of a syntax asks.
bool namesVr(const Uint8 *b)
{
    if (!std::isalpha(b[0]) || !std::isalpha(b[1]))
        return false;
    const char name[3] = {char(b[0]), char(b[1]), '\0'};
    return DcmVR(name).isStandard();
}

// DCMTK's guess of the encoding of a stream from its first six bytes, made
// where the file does not name it.
E_TransferSyntax guessSyntax(const Uint8 *b)
{
    const Uint16 g = Uint16(b[0] | (b[1] << 8));
    const Uint16 e = Uint16(b[2] | (b[3] << 8));
    const DcmTag little(g, e);
    const DcmTag big(Uint16((g >> 8) | (g << 8)), Uint16((e >> 8) | (e << 8)));
    const bool littleBad = little.error().bad();
    const bool bigBad = big.error().bad();
    const bool explicitVr = namesVr(b + 4);
    if (littleBad && bigBad)
        return explicitVr ? EXS_LittleEndianExplicit : EXS_LittleEndianImplicit;
    const bool bigEndian = littleBad || (!bigBad && little.getGTag() > 0xff && big.getGTag() <= 0xff);
    if (explicitVr)
        return bigEndian ? EXS_BigEndianExplicit : EXS_LittleEndianExplicit;
    return bigEndian ? EXS_BigEndianImplicit : EXS_LittleEndianImplicit;
}

class Reader
{
public:
    explicit Reader(DcmInputStream &stream) : m_stream(stream) {}

    bool read(Uint8 *out, Uint32 n)
    {
        const offile_off_t got = m_stream.read(out, n);
        m_pos += Uint64(got > 0 ? got : 0);
        return got == offile_off_t(n);
    }
    bool skip(Uint64 n)
    {
        while (n > 0) {
            const offile_off_t got = m_stream.skip(offile_off_t(std::min<Uint64>(n, Uint64(1) << 30)));
            if (got <= 0)
                return false;
            m_pos += Uint64(got);
            n -= Uint64(got);
        }
        return true;
    }
    bool peek(Uint8 *out, Uint32 n)
    {
        m_stream.mark();
        const offile_off_t got = m_stream.read(out, n);
        m_stream.putback();
        return got == offile_off_t(n);
    }
    bool atEnd() { return m_stream.eos(); }
    Uint64 pos() const { return m_pos; }

private:
    DcmInputStream &m_stream;
    Uint64 m_pos = 0;
};

enum class Kind { Meta, Dataset, Item, Sequence, Pixels };

struct Frame
{
    Kind kind = Kind::Dataset;
    Encoding enc;
    bool defined = false; // a length of its own; else until its delimiter
    Uint64 end = 0;
    // Items of a defined length whose elements must fit in them (not those
    // of the directory records, which DCMTK reads as records of their own).
    bool fitted = false;
    bool directory = false; // a sequence of directory records
    // The private creators of this item, by group and block: the first one
    // read names the block, as DCMTK's cache keeps it.
    std::vector<std::pair<Uint32, std::string>> creators;

    const char *creatorOf(Uint16 g, Uint16 e) const
    {
        const Uint32 key = (Uint32(g) << 8) | (e >> 8);
        for (const auto &c : creators)
            if (c.first == key)
                return c.second.c_str();
        return nullptr;
    }
};

struct Header
{
    Uint16 g = 0;
    Uint16 e = 0;
    DcmEVR vr = EVR_UNKNOWN;
    Uint32 length = 0;
    bool isDelimiter(Uint16 which) const { return g == kItemGroup && e == which; }
};

enum class Step { Ok, End, Broken };

class Walk
{
public:
    Walk(DcmInputStream &stream, qint64 fileSize, int maxDepth)
        : m_stream(stream), m_in(stream), m_fileSize(fileSize), m_maxDepth(maxDepth)
    {}

    QString run();

private:
    Step elementHeader(const Frame &f, Header &h);
    // One element of an item, the dataset or the meta header.
    Step element(Frame &f);
    // One entry of a sequence or of the fragments of pixel data.
    Step sequenceEntry(Frame &f);
    bool open(Frame f, const Header &h);
    void close();
    // The end of the meta header: the dataset follows in the syntax it names.
    bool startDataset();
    bool nextIsMeta();

    DcmInputStream &m_stream;
    Reader m_in;
    qint64 m_fileSize = 0;
    int m_maxDepth = 0;
    int m_depth = 0;
    std::vector<Frame> m_stack;
    // The meta header's own length, when its first element gives it.
    bool m_metaFirst = true;
    bool m_metaHasLength = false;
    Uint64 m_metaEnd = 0;
    std::string m_syntaxUid;
    bool m_syntaxSeen = false;
    // Where a deflated dataset starts in the file.
    bool m_deflated = false;
    Uint64 m_deflatedFrom = 0;
    bool m_refused = false;
    Uint64 m_refusedAt = 0;
};

Step Walk::elementHeader(const Frame &f, Header &h)
{
    if (m_in.atEnd())
        return Step::End;
    Uint8 b[4];
    if (!m_in.read(b, 4))
        return Step::Broken;
    h.g = u16(b, f.enc.bigEndian);
    h.e = u16(b + 2, f.enc.bigEndian);
    h.vr = DcmTag(h.g, h.e).getEVR();
    bool fourByteLength = true; // implicit VR, and the delimiters
    if (f.enc.explicitVr && h.vr != EVR_na) {
        if (!m_in.read(b, 2))
            return Step::Broken;
        const char name[3] = {char(b[0]), char(b[1]), '\0'};
        const DcmVR vr(name);
        h.vr = vr.getEVR();
        fourByteLength = vr.usesExtendedLengthEncoding();
        if (fourByteLength && !m_in.read(b, 2)) // reserved
            return Step::Broken;
    } else if (!f.enc.explicitVr && (h.g & 1) && h.e >= 0x1000) {
        // A private element takes the VR its creator's dictionary gives it.
        if (const char *creator = f.creatorOf(h.g, h.e))
            h.vr = DcmTag(h.g, h.e, creator).getEVR();
    }
    if (!m_in.read(b, fourByteLength ? 4 : 2))
        return Step::Broken;
    h.length = fourByteLength ? u32(b, f.enc.bigEndian) : u16(b, f.enc.bigEndian);
    return Step::Ok;
}

bool Walk::open(Frame f, const Header &h)
{
    f.defined = h.length != kUndefinedLength;
    f.end = f.defined ? m_in.pos() + h.length : 0;
    if (f.kind == Kind::Sequence || f.kind == Kind::Pixels) {
        ++m_depth;
        if (m_depth > m_maxDepth) {
            m_refused = true;
            m_refusedAt = m_in.pos();
            return false;
        }
    }
    m_stack.push_back(std::move(f));
    return true;
}

void Walk::close()
{
    if (m_stack.back().kind == Kind::Sequence || m_stack.back().kind == Kind::Pixels)
        --m_depth;
    m_stack.pop_back();
}

bool Walk::nextIsMeta()
{
    Uint8 g[2];
    return m_in.peek(g, 2) && ((g[0] == 0x02 && g[1] == 0x00) || (g[0] == 0x00 && g[1] == 0x02));
}

Step Walk::element(Frame &f)
{
    Header h;
    const Step step = elementHeader(f, h);
    if (step != Step::Ok)
        return step;
    const bool first = f.kind == Kind::Meta && m_metaFirst;
    if (f.kind == Kind::Meta)
        m_metaFirst = false;
    if (h.vr == EVR_na) {
        // An item delimiter ends the item, the meta header, or the whole
        // parse at the top; anything else out of place stops DCMTK.
        if (!h.isDelimiter(kItemEnd))
            return Step::Broken;
        if (f.kind == Kind::Dataset)
            return Step::End;
        const bool meta = f.kind == Kind::Meta;
        close();
        return !meta || startDataset() ? Step::Ok : Step::Broken;
    }
    if (f.fitted && h.length != kUndefinedLength && f.end >= m_in.pos() && h.length > f.end - m_in.pos())
        return Step::Broken;

    const bool undefined = h.length == kUndefinedLength;
    const bool pixelData = h.g == 0x7FE0 && h.e == 0x0010;
    Frame inner;
    inner.enc = f.enc;
    inner.kind = Kind::Sequence;
    bool container = false;
    switch (h.vr) {
    case EVR_SQ: container = true; break;
    case EVR_UN:
    case EVR_UNKNOWN:
    case EVR_UNKNOWN2B:
        // Of undefined length, a sequence whose items are implicit little
        // endian (CP-246); else bytes.
        container = undefined;
        if (dcmEnableCP246Support.get())
            inner.enc = encodingOf(EXS_LittleEndianImplicit);
        break;
    case EVR_OB:
    case EVR_OW:
    case EVR_ox:
    case EVR_PixelData:
    case EVR_OverlayData:
        // Pixel data of undefined length is a sequence of fragments. Other
        // bytes of undefined length count as a sequence: DCMTK reads them as
        // one when told to and stops at them otherwise.
        container = undefined;
        if (pixelData && h.vr != EVR_OverlayData)
            inner.kind = Kind::Pixels;
        break;
    default: break;
    }
    if (container) {
        inner.directory = h.g == 0x0004 && h.e == 0x1220;
        return open(std::move(inner), h) ? Step::Ok : Step::Broken;
    }

    // A private creator names its block for the elements after it in the
    // same item (only implicit VR asks the dictionary for them); the meta
    // header names the syntax and may give its own length.
    const bool creator = !f.enc.explicitVr && (h.g & 1) && h.e >= 0x0010 && h.e <= 0x00FF;
    const bool syntaxUid = f.kind == Kind::Meta && h.g == 0x0002 && h.e == 0x0010 && !m_syntaxSeen;
    const bool groupLength = first && h.g == 0x0002 && h.e == 0x0000 && h.length > 0;
    if (!creator && !syntaxUid && !groupLength)
        return m_in.skip(h.length) ? Step::Ok : Step::Broken;
    std::string value(std::min<Uint32>(h.length, 1024), '\0');
    if (!m_in.read(reinterpret_cast<Uint8 *>(value.data()), Uint32(value.size()))
        || !m_in.skip(h.length - Uint32(value.size())))
        return Step::Broken;
    if (groupLength) {
        if (value.size() < 4)
            return Step::Broken;
        m_metaHasLength = true;
        m_metaEnd = m_in.pos() + u32(reinterpret_cast<const Uint8 *>(value.data()), f.enc.bigEndian);
        return Step::Ok;
    }
    // As DCMTK keeps a string: up to its first NUL, without trailing spaces.
    value.resize(std::min(value.size(), value.find('\0')));
    while (!value.empty() && value.back() == ' ')
        value.pop_back();
    const bool whole = h.length <= 1024;
    if (syntaxUid) {
        m_syntaxUid = whole ? value : std::string();
        m_syntaxSeen = true;
    } else if (whole && !f.creatorOf(h.g, Uint16(h.e << 8))) {
        f.creators.emplace_back((Uint32(h.g) << 8) | h.e, value);
    }
    return Step::Ok;
}

Step Walk::sequenceEntry(Frame &f)
{
    Uint8 b[8];
    if (!m_in.read(b, 8))
        return Step::Broken;
    Header h;
    h.g = u16(b, f.enc.bigEndian);
    h.e = u16(b + 2, f.enc.bigEndian);
    h.length = u32(b + 4, f.enc.bigEndian);
    const bool pixels = f.kind == Kind::Pixels;
    if (h.isDelimiter(kSequenceEnd)) {
        close();
        return Step::Ok;
    }
    if (h.isDelimiter(kItemEnd) && !pixels) {
        // DCMTK lets it end the sequence and the item, meta header or
        // dataset around it.
        close();
        switch (m_stack.back().kind) {
        case Kind::Item: close(); return Step::Ok;
        case Kind::Meta: close(); return startDataset() ? Step::Ok : Step::Broken;
        default: return Step::End;
        }
    }
    if (!h.isDelimiter(kItem))
        return Step::Broken;
    if (pixels) // a fragment: bytes
        return m_in.skip(h.length) ? Step::Ok : Step::Broken;
    Frame item;
    item.kind = Kind::Item;
    item.enc = f.enc;
    item.fitted = h.length != kUndefinedLength && !f.directory;
    return open(std::move(item), h) ? Step::Ok : Step::Broken;
}

bool Walk::startDataset()
{
    // The syntax the meta header names, or DCMTK's guess where it names
    // none that DCMTK knows.
    E_TransferSyntax xfer = m_syntaxUid.empty() ? EXS_Unknown : DcmXfer(m_syntaxUid.c_str()).getXfer();
    if (xfer == EXS_Unknown) {
        Uint8 b[6];
        xfer = m_in.peek(b, 6) ? guessSyntax(b) : EXS_LittleEndianExplicit;
    }
    const E_StreamCompression compression = DcmXfer(xfer).getStreamCompression();
    if (compression == ESC_unsupported)
        return false;
    if (compression != ESC_none) {
        m_deflated = true;
        m_deflatedFrom = m_in.pos();
        if (m_stream.installCompressionFilter(compression).bad())
            return false;
    }
    Frame dataset;
    dataset.kind = Kind::Dataset;
    dataset.enc = encodingOf(xfer);
    m_stack.push_back(std::move(dataset));
    return true;
}

QString Walk::run()
{
    // The meta header after the preamble and "DICM", in explicit VR little
    // endian unless its first element looks implicit; without group 0002
    // there is none, and the dataset starts at once.
    if (!m_in.skip(132))
        return QString();
    Frame meta;
    meta.kind = Kind::Meta;
    Uint8 b[6];
    if (m_in.peek(b, 6)) {
        const DcmXfer guessed(guessSyntax(b));
        if (guessed.isImplicitVR())
            meta.enc = encodingOf(guessed.getXfer());
    }
    m_stack.push_back(std::move(meta));
    Step step = Step::Ok;
    if (!nextIsMeta()) {
        m_stack.pop_back();
        if (!startDataset())
            return QString();
    }
    while (step == Step::Ok && !m_refused && !m_stack.empty()) {
        Frame &f = m_stack.back();
        if (f.kind == Kind::Meta) {
            const bool more =
                m_metaFirst || (!m_in.atEnd() && (m_metaHasLength ? m_in.pos() < m_metaEnd : nextIsMeta()));
            if (more) {
                step = element(f);
            } else {
                close();
                step = startDataset() ? Step::Ok : Step::Broken;
            }
            continue;
        }
        if (f.defined && m_in.pos() >= f.end) {
            close();
            continue;
        }
        step = f.kind == Kind::Sequence || f.kind == Kind::Pixels ? sequenceEntry(f) : element(f);
    }
    if (m_refused)
        return QStringLiteral("sequences nested deeper than %1 levels (level %2 opens at byte %3)")
            .arg(m_maxDepth)
            .arg(m_maxDepth + 1)
            .arg(m_refusedAt);
    if (step != Step::Broken)
        return QString();
    // Where the stream cannot be followed DCMTK stops too; but should it
    // follow the rest otherwise, the rest must leave no room for nesting
    // beyond the bound, or the file is refused rather than risked.
    const Uint64 at = m_deflated ? m_deflatedFrom : m_in.pos();
    const Uint64 left = Uint64(m_fileSize) > at ? Uint64(m_fileSize) - at : 0;
    const Uint64 room = m_deflated ? left * kInflation : left;
    if (Uint64(m_depth) + room / kLevelBytes <= Uint64(m_maxDepth))
        return QString();
    return QStringLiteral("its elements cannot be followed beyond byte %1, and the %2 bytes after it could nest "
                          "sequences deeper than %3 levels")
        .arg(m_in.pos())
        .arg(left)
        .arg(m_maxDepth);
}

} // namespace

namespace vdx::dicom {

QString nestingProblem(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    DcmInputFileStream stream(OFFilename(name.constData()));
    if (stream.status().bad())
        return QString(); // DCMTK's own open says why
    Walk walk(stream, QFileInfo(path).size(), kMaxNesting);
    return walk.run();
}

} // namespace vdx::dicom
