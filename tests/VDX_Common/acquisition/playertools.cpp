/*
 * Makes test media by running ffmpeg on a generated picture that shows its own frame number as a
 * row of bright and dark stripes. The other helpers repackage such a video into fragments or cut a
 * fragmented file off inside its second fragment. They report failure by returning false.
 */
#include "playertools.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QtEndian>

namespace playertest {

namespace {

bool run(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

QString numberedGraph(int fps, QSize size, bool realtime)
{
    // Each 16-pixel stripe in the top 48 rows is one bit of frame number N, lowest bit on the
    // left: frame 5 lights stripes 0 and 2.
    QString graph =
        QStringLiteral("color=black:s=%1x%2:r=%3,format=yuv444p,"
                       "geq=lum='if(lt(Y\\,48)*mod(floor(N/pow(2\\,floor(X/16)))\\,2)\\,235\\,16)':cb=128:cr=128,"
                       "drawbox=x=0:y=80:w=40:h=40:color=red:t=fill")
            .arg(size.width())
            .arg(size.height())
            .arg(fps);
    if (realtime)
        graph += QStringLiteral(",realtime");
    return graph;
}

bool makeNumberedVideo(const QString &path, int fps, int frames, QSize size)
{
    // Quantizer 0 with yuv444p encodes losslessly, so the stripes stay exact.
    return run({"-v", "error", "-y", "-f", "lavfi", "-i", numberedGraph(fps, size), "-frames:v",
                QString::number(frames), "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-pix_fmt", "yuv444p",
                path});
}

bool remuxFragmented(const QString &in, const QString &out)
{
    return run({"-v", "error", "-y", "-i", in, "-c", "copy", "-movflags",
                "frag_keyframe+empty_moov+delay_moov+default_base_moof", "-frag_duration", "200000", out});
}

bool cutInSecondFragment(const QString &in, const QString &out)
{
    QFile source(in);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    // The top-level boxes: a 32-bit big-endian size, then the type.
    int fragments = 0;
    for (qsizetype at = 0; at + 8 <= bytes.size();) {
        const quint32 size = qFromBigEndian<quint32>(bytes.constData() + at);
        // Keeps the first fragment whole and ends 8 bytes past the second moof's header, inside
        // its body.
        if (bytes.mid(at + 4, 4) == "moof" && ++fragments == 2) {
            QFile cut(out);
            return cut.open(QIODevice::WriteOnly) && cut.write(bytes.left(at + 16)) == at + 16;
        }
        // A size below 8 cannot cover the header, and a size of 0 would keep the loop in place
        // forever.
        if (size < 8)
            return false;
        at += size;
    }
    return false;
}

bool makeNumberedImage(const QString &path, int number)
{
    // select drops frames until the wanted number comes up, and one output frame ends the run.
    return run({"-v", "error", "-y", "-f", "lavfi", "-i", numberedGraph(25), "-vf",
                QStringLiteral("select=eq(n\\,%1)").arg(number), "-frames:v", "1", path});
}

} // namespace playertest
