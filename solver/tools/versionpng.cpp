// Writes the solver's version image: a PNG of 560 x 340 pixels showing the
// version number in block digits. Run by the build; Qt Core only (zlib through
// qCompress), so the solver keeps its small dependency set.
#include <QByteArray>
#include <QFile>
#include <QtEndian>

#include <cstdio>

namespace {

constexpr int W = 560;
constexpr int H = 340;

// Bitwise CRC-32 in the reflected form PNG uses. 0u - (c & 1u) is all ones when the low bit is set
// and zero otherwise, so the polynomial is applied without a branch.
quint32 crc32(const QByteArray &data)
{
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

// Appends one PNG chunk. The length field counts data alone, while the CRC covers type and data,
// which is why those two are joined first. type must have at least four characters.
void chunk(QByteArray &png, const char *type, const QByteArray &data)
{
    char len[4];
    qToBigEndian<quint32>(quint32(data.size()), len);
    png.append(len, 4);
    const QByteArray body = QByteArray(type, 4) + data;
    png.append(body);
    char crc[4];
    qToBigEndian<quint32>(crc32(body), crc);
    png.append(crc, 4);
}

// 5 x 7 glyphs, one row per byte, bit 4 leftmost.
const quint8 *glyph(char c)
{
    static const quint8 digits[10][7] = {
        {14, 17, 19, 21, 25, 17, 14}, {4, 12, 4, 4, 4, 4, 14},    {14, 17, 1, 2, 4, 8, 31},   {31, 2, 4, 2, 1, 17, 14},
        {2, 6, 10, 18, 31, 2, 2},     {31, 16, 30, 1, 1, 17, 14}, {6, 8, 16, 30, 17, 17, 14}, {31, 1, 2, 4, 8, 8, 8},
        {14, 17, 17, 14, 17, 17, 14}, {14, 17, 17, 15, 1, 2, 12}};
    static const quint8 dot[7] = {0, 0, 0, 0, 0, 12, 12};
    static const quint8 blank[7] = {0, 0, 0, 0, 0, 0, 0};
    if (c >= '0' && c <= '9')
        return digits[c - '0'];
    // Characters other than digits and the dot draw nothing but still take up a full cell.
    return c == '.' ? dot : blank;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: versionpng <version> <output.png>\n");
        return 2;
    }
    const QByteArray text(argv[1]);
    QByteArray pixels(W * 3 * H, char(0));
    // Does no bounds check, so callers must keep x and y inside the image.
    auto set = [&pixels](int x, int y, quint8 r, quint8 g, quint8 b) {
        char *p = pixels.data() + (y * W + x) * 3;
        p[0] = char(r), p[1] = char(g), p[2] = char(b);
    };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            set(x, y, 0x1E, 0x2A, 0x38);
    const int scale = 8;
    const int advance = 6 * scale;
    // Adding scale takes off the empty column after the last glyph, which would shift the text
    // left. Three characters span 3 * 48 - 8 = 136 pixels, so x0 = 212.
    int x0 = (W - int(text.size()) * advance + scale) / 2;
    const int y0 = (H - 7 * scale) / 2;
    for (char c : text) {
        const quint8 *g = glyph(c);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (g[row] & (16 >> col))
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx) {
                            const int x = x0 + col * scale + dx, y = y0 + row * scale + dy;
                            // Eleven characters span 520 pixels and fit; from twelve on x0 is
                            // negative, and this test clips the overhang on both sides.
                            if (x >= 0 && x < W && y >= 0 && y < H)
                                set(x, y, 0xF0, 0xF0, 0xF0);
                        }
        x0 += advance;
    }

    // PNG wants a filter type byte in front of each row, so a row takes 1681 bytes here instead of
    // 1680.
    QByteArray raw;
    raw.reserve(H * (W * 3 + 1));
    for (int y = 0; y < H; ++y) {
        raw.append(char(0)); // no filter
        raw.append(pixels.constData() + y * W * 3, W * 3);
    }
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The bytes left at zero select deflate, the standard filter method and no interlacing.
    QByteArray ihdr(13, char(0));
    qToBigEndian<quint32>(W, ihdr.data());
    qToBigEndian<quint32>(H, ihdr.data() + 4);
    ihdr[8] = 8; // bit depth
    ihdr[9] = 2; // RGB
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", qCompress(raw, 9).mid(4)); // qCompress prefixes the length
    chunk(png, "IEND", {});

    QFile out(QString::fromLocal8Bit(argv[2]));
    // A short write counts as failure too, so the build sees exit code 1 rather than a cut-off
    // image.
    if (!out.open(QIODevice::WriteOnly) || out.write(png) != png.size()) {
        std::fprintf(stderr, "versionpng: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
