// The picture provider: stored pictures and defaults per table, scaling into
// the requested size, bad rows and bytes, and requests from another thread.

#include "../archivefixture/archivefixture.h"

#include "reports/pictureprovider.h"

#include <QBuffer>
#include <QImage>
#include <QQmlEngine>
#include <QtConcurrent>
#include <QtTest>

using vdxtest::Archive;

namespace {

// PNG is lossless, so a stored picture decodes to the very pixels it was made from, and requests()
// can compare whole images instead of allowing a tolerance.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The image writer opens the buffer for writing itself, so no explicit open() is needed.
    image.save(&buffer, "PNG");
    return bytes;
}

// A 400 x 200 picture: red left half, blue right half.
QImage wide()
{
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Columns 200 to 399 turn blue. The two colours show in a scaled answer whether the left and
    // right sides are still in place.
    for (int y = 0; y < 200; ++y)
        for (int x = 200; x < 400; ++x)
            image.setPixelColor(x, y, Qt::blue);
    return image;
}

// Gives a null image when the resource is absent. initTestCase() checks the four names used here,
// so later comparisons do not run against a null default.
QImage defaultPicture(const QString &name)
{
    return QImage(QStringLiteral(":/VDX_Common/images/") + name);
}

// Comparing two QImages also compares their formats, so both sides go through here when only the
// pixels matter.
QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Qt Test runs the slots in the order they are declared. They share one archive, and the last one
// destroys the provider, so a new case that asks for pictures belongs before
// registersWithEngine().
class TestPictures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void requests_data();
    void requests();
    void fitsWithTransparentBorders();
    void fromAnotherThread();
    void failedStatementGivesDefault();
    void registersWithEngine();

private:
    std::unique_ptr<Archive> m_archive;
    // Row ids, -1 until initTestCase() has inserted the rows.
    int m_wide = -1;
    int m_empty = -1;
    int m_broken = -1;
    int m_square = -1;
};

void TestPictures::initTestCase()
{
    m_archive = std::make_unique<Archive>();
    QVERIFY(m_archive->ok);
    m_wide = Archive::addInstitute(QStringLiteral("Wide"));
    // This row gets no UPDATE below, so its picture column stays NULL and the default for
    // institutes is expected.
    m_empty = Archive::addInstitute(QStringLiteral("No picture"));
    m_broken = Archive::addInstitute(QStringLiteral("Broken"));
    m_square = Archive::addOperator(QStringLiteral("sq"), QStringLiteral("Sq"), QStringLiteral("Uare"));
    QImage square(64, 64, QImage::Format_RGB32);
    square.fill(Qt::green);
    QVERIFY(Archive::exec(QStringLiteral("UPDATE institutes SET picture = ? WHERE id = ?"), {png(wide()), m_wide}));
    // Bytes that are present but cannot be decoded are a different case from NULL: requests()
    // expects no default picture for them.
    QVERIFY(Archive::exec(QStringLiteral("UPDATE institutes SET picture = ? WHERE id = ?"),
                          {QByteArray("not an image"), m_broken}));
    QVERIFY(Archive::exec(QStringLiteral("UPDATE operators SET picture = ? WHERE id = ?"), {png(square), m_square}));
    // A missing resource is reported here by its name, before it can show up as an unclear size or
    // pixel mismatch in a later case.
    for (const char *name :
         {"default_operator.png", "default_institute.png", "default_protocol.png", "default_tag.png"})
        QVERIFY2(!defaultPicture(QLatin1String(name)).isNull(), name);
}

void TestPictures::cleanupTestCase()
{
    m_archive.reset();
}

void TestPictures::requests_data()
{
    // The %wide style marks in the ids stand for row ids and are replaced in requests().
    QTest::addColumn<QString>("id");
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("size");
    // "": a null image; otherwise the picture the answer must equal, scaled.
    QTest::addColumn<QString>("picture");
    QTest::newRow("own size for 0 x 0") << "institutes/%wide" << QSize(0, 0) << QSize(400, 200) << "wide";
    QTest::newRow("own size without request") << "institutes/%wide" << QSize() << QSize(400, 200) << "wide";
    // One zero side is derived from the other: 100 / 400 = 0.25, and 0.25 x 200 gives a height of
    // 50. The next row does the same from the height, 50 / 200, and gets a width of 100.
    QTest::newRow("width only") << "institutes/%wide" << QSize(100, 0) << QSize(100, 50) << "wide";
    QTest::newRow("height only") << "institutes/%wide" << QSize(0, 50) << QSize(100, 50) << "wide";
    QTest::newRow("square fills its box") << "operators/%square" << QSize(512, 512) << QSize(512, 512) << "square";
    QTest::newRow("NULL picture") << "institutes/%empty" << QSize(0, 0) << QSize(256, 256) << "default_institute.png";
    QTest::newRow("row -1") << "institutes/-1" << QSize(0, 0) << QSize(256, 256) << "default_institute.png";
    QTest::newRow("no row part") << "tags" << QSize(0, 0) << QSize(256, 256) << "default_tag.png";
    QTest::newRow("protocol default") << "protocols/99" << QSize(64, 64) << QSize(64, 64) << "default_protocol.png";
    QTest::newRow("operator default") << "operators/-1" << QSize(0, 0) << QSize(256, 256) << "default_operator.png";
    // An unlisted table name gives a null image even with a box requested, whereas a known table
    // with an absent row gives that table's default.
    QTest::newRow("unknown table") << "patients/3" << QSize(100, 100) << QSize() << "";
    QTest::newRow("hostile table") << "institutes WHERE 1=1;--/1" << QSize(100, 100) << QSize() << "";
    QTest::newRow("bad bytes, own size") << "institutes/%broken" << QSize(0, 0) << QSize() << "";
    // Undecodable bytes give a null image when no size is asked for, but an empty transparent
    // canvas when a box is.
    QTest::newRow("bad bytes, box") << "institutes/%broken" << QSize(100, 100) << QSize(100, 100) << "transparent";
    QTest::newRow("extra parts ignored") << "institutes/%wide/x/y" << QSize(0, 0) << QSize(400, 200) << "wide";
}

void TestPictures::requests()
{
    QFETCH(QString, id);
    QFETCH(QSize, requested);
    QFETCH(QSize, size);
    QFETCH(QString, picture);
    id.replace(QStringLiteral("%wide"), QString::number(m_wide))
        .replace(QStringLiteral("%empty"), QString::number(m_empty))
        .replace(QStringLiteral("%broken"), QString::number(m_broken))
        .replace(QStringLiteral("%square"), QString::number(m_square));
    // An unlikely start value shows that the provider leaves the size argument untouched. Callers
    // have to take the size from the image itself.
    QSize reported(-7, -7);
    const QImage image = PictureProvider::pictureProvider()->requestImage(id, &reported, requested);
    QCOMPARE(reported, QSize(-7, -7));
    if (picture.isEmpty()) {
        QVERIFY(image.isNull());
        return;
    }
    QCOMPARE(image.size(), size);
    if (picture == QLatin1String("transparent")) {
        // The middle pixel stands for the whole canvas; a picture fitted into the box would cover
        // it.
        QCOMPARE(image.pixelColor(50, 50).alpha(), 0);
        return;
    }
    // For "square" this yields a null image, which the branch below replaces with the picture
    // stored for the operator.
    QImage source = picture == QLatin1String("wide") ? wide() : defaultPicture(picture);
    if (picture == QLatin1String("square")) {
        // Fills the box exactly: the scaled picture itself, no canvas.
        QCOMPARE(image.format(), QImage::Format_RGB32);
        source = QImage(64, 64, QImage::Format_RGB32);
        source.fill(Qt::green);
    }
    // Rows that ask for the own size pass through the same line, as scaling to the present size
    // changes nothing.
    QCOMPARE(argb(image), argb(source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

// A 400 x 200 picture in a 100 x 100 box is scaled by 0.25 to 100 x 50. The 50 rows left over are
// split into 25 above and 25 below, so rows 25 to 74 are opaque.
void TestPictures::fitsWithTransparentBorders()
{
    const QImage image = PictureProvider::pictureProvider()->requestImage(QStringLiteral("institutes/%1").arg(m_wide),
                                                                          nullptr, QSize(100, 100));
    QCOMPARE(image.size(), QSize(100, 100));
    // The borders need an alpha channel, so the canvas is ARGB32, unlike the exact fit in
    // requests(), which stays RGB32.
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    for (int y = 0; y < 100; ++y) {
        const bool inside = y >= 25 && y <= 74;
        // Columns 10 and 90 lie well away from the red and blue seam at column 50, where smooth
        // scaling may blend the colours.
        QCOMPARE(image.pixelColor(10, y).alpha(), inside ? 255 : 0);
        QCOMPARE(image.pixelColor(90, y).alpha(), inside ? 255 : 0);
    }
    QCOMPARE(image.pixelColor(10, 50), QColor(Qt::red));
    QCOMPARE(image.pixelColor(90, 50), QColor(Qt::blue));
}

void TestPictures::fromAnotherThread()
{
    const QString id = QStringLiteral("institutes/%1").arg(m_wide);
    const QImage here = PictureProvider::pictureProvider()->requestImage(id, nullptr, QSize(100, 100));
    // result() blocks until the worker is done, so the two requests run one after the other: this
    // checks use from a second thread, not simultaneous use.
    const QImage there = QtConcurrent::run([id]() {
                             return PictureProvider::pictureProvider()->requestImage(id, nullptr, QSize(100, 100));
                         }).result();
    QCOMPARE(there, here);
    const QImage fallback =
        QtConcurrent::run([]() {
            return PictureProvider::pictureProvider()->requestImage(QStringLiteral("tags/-1"), nullptr, QSize(32, 0));
        }).result();
    // The default is square, so a width of 32 with no height gives 32 x 32.
    QCOMPARE(fallback.size(), QSize(32, 32));
}

// The row does hold a picture, so getting the default shows that the failed statement, and not a
// NULL column, led to it.
void TestPictures::failedStatementGivesDefault()
{
    storage::closeDatabase();
    vdxtest::MessageCapture log;
    const QImage image = PictureProvider::pictureProvider()->requestImage(QStringLiteral("institutes/%1").arg(m_wide),
                                                                          nullptr, QSize(0, 0));
    QCOMPARE(argb(image), argb(defaultPicture(QStringLiteral("default_institute.png"))));
    QVERIFY(log.contains(QStringLiteral("PictureProvider::requestImage")));
    // Opens the database again for what still runs after this case.
    QVERIFY(storage::initDatabase());
}

void TestPictures::registersWithEngine()
{
    auto *engine = new QQmlEngine();
    vdx::registerPictureProvider(engine);
    // The engine must hand back the same object as pictureProvider(), not a second provider.
    QCOMPARE(engine->imageProvider(QStringLiteral("provider")), PictureProvider::pictureProvider());
    // The engine owns the provider and deletes it with itself, as at shut-down;
    // this is the last case, nothing asks for the provider afterwards.
    delete engine;
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
