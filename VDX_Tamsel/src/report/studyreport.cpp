/*
 * Turns a study's tagged documents into the numbers, texts and pictures of the whole-study report.
 * summarise has to run first: it saves the document pictures and returns a Summary, which
 * fillResultFields turns into template fields and drawImages into marked pictures. Those two do
 * not depend on each other, and the functions share no state beyond the Summary and the report
 * folder. The mark functions work on their own copy of the base picture and hand it back unmarked
 * when the value or age cannot be placed.
 */
#include "studyreport.h"

#include "carotidnorms.h"

#include "model/vdxmodel.h"

#include <QDebug>
#include <QFile>
#include <QFont>
#include <QObject>
#include <QPainter>
#include <QPen>

namespace studyreport {

namespace {

// False for a key missing from the map as well as for a number VDXModel rejects. In the second
// case `out` has already been overwritten, so it may be read only after true.
bool validNumber(const QVariant &v, float &out)
{
    if (!v.isValid())
        return false;
    out = v.toFloat();
    return VDXModel::isValid(double(out));
}

// A null picture also fails to save and so ends up with the placeholder. QFile::copy does not
// overwrite, so a file already under that name stays.
void savePicture(const QImage &picture, const QDir &folder, const QString &name, const char *failure,
                 const QString &placeholder)
{
    if (picture.save(folder.filePath(name), "PNG"))
        return;
    qDebug() << failure;
    // A copy takes over the permissions of its source, and a file copied from Qt resources is
    // read-only. Owner write access lets a later run replace or delete it.
    if (!placeholder.isEmpty() && QFile::copy(placeholder, folder.filePath(name)))
        QFile::setPermissions(folder.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
}

// The "patient_age" field as an age the graphs can place: 15 to under 85.
bool graphAge(const QString &ageText, double &age)
{
    // Empty or non-numeric text clears ok, so an unknown age leaves the graphs unmarked. Fractions
    // such as "42.5" are accepted.
    bool ok = false;
    age = ageText.toDouble(&ok);
    return ok && age >= 15 && age < 85;
}

const QPen &guidePen()
{
    static const QPen pen(QBrush(Qt::gray), 1, Qt::DashLine);
    return pen;
}

// xAxis is the pixel column of the vertical axis and yAxis the pixel row of the horizontal one;
// the dashed guides run from them to the point. The disc is drawn last so that it covers the ends
// of the guides.
void drawMarker(QImage &image, int x, int y, int xAxis, int yAxis)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(guidePen());
    p.drawLine(x, yAxis, x, y);
    p.drawLine(xAxis, y, x, y);
    p.setPen(QPen(Qt::black));
    p.setBrush(QBrush(Qt::blue, Qt::SolidPattern));
    p.drawEllipse(QRect(x - 10, y - 10, 20, 20));
}

void drawScaleMark(QImage &image, int x, int top, int bottom, int width)
{
    QPainter p(&image);
    p.setPen(QPen(QBrush(Qt::blue, Qt::SolidPattern), width, Qt::SolidLine));
    p.drawLine(x, top, x, bottom);
}

} // namespace

QString firstSystemTag(const QVariantList &tags)
{
    // A tag without a "system" entry counts as not built in, since an empty QVariant converts to
    // false.
    for (const QVariant &t : tags) {
        const QVariantMap tag = t.toMap();
        if (tag.value(QStringLiteral("system")).toBool())
            return tag.value(QStringLiteral("name")).toString();
    }
    return QString();
}

// A document is counted and its picture saved even when its measurement is invalid; only the means
// leave it out. Two IMT documents with 0.6 and an invalid value give imtDocs 2, imtCount 1 and a
// mean of 0.6. Types other than the three handled here are skipped.
Summary summarise(const QList<Document> &documents, const QString &sex, int age, const QDir &folder,
                  const QString &placeholders)
{
    // An empty folder name must give an empty path, which savePicture takes as having no
    // placeholder.
    auto placeholder = [&](const char *kind) {
        return placeholders.isEmpty() ? QString()
                                      : placeholders + QStringLiteral("/%1_dummy.png").arg(QLatin1String(kind));
    };
    Summary s;
    float imtSum = 0;
    float distSum = 0;
    const QString csv = QStringLiteral("CSV_VALUES");
    for (const Document &d : documents) {
        float v = 0;
        // The picture is numbered with the count before it is raised, so the first file is
        // imt_image_0.png and the numbers run to imtDocs - 1.
        if (d.type == QLatin1String("IMT")) {
            savePicture(d.picture, folder, QStringLiteral("imt_image_%1.png").arg(s.imtDocs),
                        "unable to save IMT image", placeholder("imt"));
            ++s.imtDocs;
            s.imtValues += d.tag + d.values.value(csv).toString();
            if (validNumber(d.values.value(QStringLiteral("meanIMT")), v)) {
                imtSum += v;
                ++s.imtCount;
            }
        } else if (d.type == QLatin1String("StiffnessAndIMT")) {
            savePicture(d.picture, folder, QStringLiteral("stiffness_image_%1.png").arg(s.stiffnessDocs),
                        "unable to save StiffnessAndIMT image", placeholder("stiffness"));
            ++s.stiffnessDocs;
            s.stiffnessValues += d.tag + d.values.value(csv).toString();
            // The same measure as "meanIMT" above under this type's own key. It goes into the same
            // sum, so each document with a valid IMT weighs equally in the mean, whatever its
            // type.
            if (validNumber(d.values.value(QStringLiteral("imt")), v)) {
                imtSum += v;
                ++s.imtCount;
            }
            if (validNumber(d.values.value(QStringLiteral("distensibility")), v)) {
                distSum += v;
                ++s.distensibilityCount;
            }
        } else if (d.type == QLatin1String("Plaque")) {
            savePicture(d.picture, folder, QStringLiteral("plaque_image_%1.png").arg(s.plaqueDocs),
                        "unable to save plaque image", placeholder("plaque"));
            ++s.plaqueDocs;
            // Keeps the highest stenosis of each side, starting from 0. The side is read from the
            // tag text: a tag naming neither side changes no maximum but still adds to the count
            // and the value text.
            if (validNumber(d.values.value(QStringLiteral("linearStenosis")), v)) {
                if (d.tag.contains(QLatin1String("left"), Qt::CaseInsensitive))
                    s.leftStenosis = std::max(s.leftStenosis, v);
                if (d.tag.contains(QLatin1String("right"), Qt::CaseInsensitive))
                    s.rightStenosis = std::max(s.rightStenosis, v);
            }
            s.plaqueValues += d.tag + d.values.value(csv).toString();
        }
    }
    s.meanImt = s.imtCount > 0 ? imtSum / float(s.imtCount) : 0.f;
    s.meanDistensibility = s.distensibilityCount > 0 ? distSum / float(s.distensibilityCount) : 0.f;
    s.arterialAge = s.imtCount > 0 ? carotidnorms::arterialAge(s.meanImt, sex) : 0;
    // Without a known age there is no ladder to compare with, and both percentiles keep their
    // initial 0.
    if (age >= 1) {
        s.imtPercentile = carotidnorms::imtPercentile(s.meanImt, carotidnorms::imtLadder(age, sex));
        s.distensibilityPercentile =
            carotidnorms::distensibilityPercentile(s.meanDistensibility, carotidnorms::distensibilityLadder(age, sex));
    }
    return s;
}

void fillResultFields(const Summary &s, QMap<QString, QVariant> &fields)
{
    fields[QStringLiteral("cImt")] =
        VDXModel::isValid(double(s.meanImt)) ? QString::number(s.meanImt, 'f', 3) : QStringLiteral("-.---");
    // The limits themselves print as numbers: 14 gives "< 15", 15 gives "15", 85 gives "85" and 86
    // gives "> 85".
    fields[QStringLiteral("arterial_age")] = s.arterialAge < 15   ? QStringLiteral("< 15")
                                             : s.arterialAge > 85 ? QStringLiteral("> 85")
                                                                  : QString::number(s.arterialAge);
    fields[QStringLiteral("left_max_linear_stenosis")] = QString::number(s.leftStenosis, 'f', 1);
    fields[QStringLiteral("right_max_linear_stenosis")] = QString::number(s.rightStenosis, 'f', 1);
    fields[QStringLiteral("distensibility")] = VDXModel::isValid(double(s.meanDistensibility))
                                                   ? QString::number(s.meanDistensibility, 'f', 2)
                                                   : QStringLiteral("--.--");
    fields[QStringLiteral("imt_docs")] = s.imtDocs;
    fields[QStringLiteral("stiffness_docs")] = s.stiffnessDocs;
    fields[QStringLiteral("plaque_docs")] = s.plaqueDocs;
    fields[QStringLiteral("imt_values")] = s.imtValues;
    fields[QStringLiteral("stiffness_values")] = s.stiffnessValues;
    fields[QStringLiteral("plaque_values")] = s.plaqueValues;
    fields[QStringLiteral("percentile_imt_value")] = QString::number(s.imtPercentile, 'f', 1);
    fields[QStringLiteral("percentile_dist_value")] = QString::number(s.distensibilityPercentile, 'f', 1);
}

// The names start with a slash because drawImages appends them directly to the folder. Anything
// but exactly "M" or "F" gets the graph without gender.
QString imtGraphName(const QString &sex)
{
    if (sex == QLatin1String("M"))
        return QStringLiteral("/imtGraphMale.png");
    if (sex == QLatin1String("F"))
        return QStringLiteral("/imtGraphFemale.png");
    return QStringLiteral("/imtGraphNoGender.png");
}

QString distensibilityGraphName(const QString &sex)
{
    if (sex == QLatin1String("M"))
        return QStringLiteral("/distGraphMale.png");
    if (sex == QLatin1String("F"))
        return QStringLiteral("/distGraphFemale.png");
    return QStringLiteral("/distGraphNoGender.png");
}

QImage markImtGraph(QImage base, float meanImt, const QString &ageText)
{
    double a = 0;
    if (!base.isNull() && VDXModel::isValid(double(meanImt)) && graphAge(ageText, a) && meanImt >= 0
        && meanImt <= 1.2f) {
        // Maps the age range of 15 to 85 onto 1264 pixels from column 236, and 0 to 1.2 mm onto
        // 822 pixels upwards from row 881. Age 50 gives 35 * 1264 / 70 + 236 = 868; an IMT of 0.75
        // gives 0.375 * 822 + 59 = 367.25, cut to 367. The axis positions passed to drawMarker
        // must match these offsets.
        const int x = int((a - 15) * 1264 / 70 + 236);
        const int y = int((1 - meanImt / 1.2) * 822 + 59);
        drawMarker(base, x, y, 236, 881);
    }
    return base;
}

QImage markDistensibilityGraph(QImage base, float meanDistensibility, const QString &ageText)
{
    double a = 0;
    if (!base.isNull() && VDXModel::isValid(double(meanDistensibility)) && graphAge(ageText, a)
        && meanDistensibility >= 0 && meanDistensibility <= 80) {
        // The same mapping with this picture's own offsets and a range of 0 to 80: age 50 gives
        // 868.5, cut to 868, and a distensibility of 20 gives 0.75 * 820 + 60 = 675.
        const int x = int((a - 15) * 1263 / 70 + 237);
        const int y = int((1 - meanDistensibility / 80.0) * 820 + 60);
        drawMarker(base, x, y, 237, 880);
    }
    return base;
}

QImage markStripe(QImage base, float percentile, int age)
{
    // With no age the percentile is only its initial 0, and a mark at the left end would read as a
    // result. Otherwise percentile 50 lands at 677 + 68 = 745.
    if (!base.isNull() && age >= 1)
        drawScaleMark(base, int(percentile * 1354 / 100 + 68), 10, 174, 10);
    return base;
}

QImage markPlaqueStages(QImage base, float stenosis, const QString &label)
{
    if (base.isNull())
        return base;
    // 0 percent lies at column 170 and 100 percent at 1555; a stenosis of 40 gives 554 + 170 =
    // 724.
    drawScaleMark(base, int(stenosis * 1385 / 100 + 170), 190, 610, 12);
    // An image takes one painter at a time. This one can open because drawScaleMark's painter
    // ended when that function returned.
    QPainter p(&base);
    QFont font = p.font();
    // A pixel size keeps the label's height independent of the resolution stored in the picture.
    font.setPixelSize(64);
    p.setFont(font);
    p.setPen(QPen(Qt::black));
    p.drawText(170, 110, label);
    return base;
}

void drawImages(const Summary &s, const QString &sex, int age, const QString &ageText, const QString &imgEditDir,
                const QDir &folder)
{
    // QPainter cannot draw on indexed images, so each base picture is converted to 32 bits. A
    // picture that fails to load stays null, passes through the mark functions and is skipped by
    // save.
    auto load = [&](const QString &name) {
        QImage image(imgEditDir + name);
        return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
    };
    auto save = [&](const QImage &image, const char *name) {
        if (!image.isNull())
            image.save(folder.filePath(QString::fromLatin1(name)), "PNG");
    };
    save(markImtGraph(load(imtGraphName(sex)), s.meanImt, ageText), "imtGraph.png");
    save(markStripe(load(QStringLiteral("/stripe1.png")), s.imtPercentile, age), "imtStripe.png");
    // Loaded once and marked twice. Each call receives its own copy, so the left side's mark does
    // not show up in the right side's picture.
    const QImage stages = load(QStringLiteral("/plaqueStages.png"));
    save(markPlaqueStages(stages, s.leftStenosis, QObject::tr("Left Carotid")), "plaqueStages_left.png");
    save(markPlaqueStages(stages, s.rightStenosis, QObject::tr("Right Carotid")), "plaqueStages_right.png");
    save(markStripe(load(QStringLiteral("/stripe2.png")), s.distensibilityPercentile, age), "distStripe.png");
    save(markDistensibilityGraph(load(distensibilityGraphName(sex)), s.meanDistensibility, ageText), "distGraph.png");
}

} // namespace studyreport
