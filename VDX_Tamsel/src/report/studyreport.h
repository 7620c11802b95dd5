#pragma once

#include <QDir>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// The whole-study carotid report's own work, apart from the study and its
// storage: what the tagged documents add up to, the result fields of the
// template, and the pictures on which the patient is marked.
namespace studyreport {

// One document that carries a built-in tag, as the report reads it.
struct Document
{
    QString type;
    QString tag;
    QVariantMap values; // the document's value map ("CSV_VALUES", "meanIMT", ...)
    QImage picture;
};

struct Summary
{
    unsigned imtDocs = 0;
    unsigned stiffnessDocs = 0;
    unsigned plaqueDocs = 0;
    int imtCount = 0;
    int distensibilityCount = 0;
    float meanImt = 0;
    float meanDistensibility = 0;
    float leftStenosis = 0;
    float rightStenosis = 0;
    QString imtValues;
    QString stiffnessValues;
    QString plaqueValues;
    int arterialAge = 0;
    float imtPercentile = 0;
    float distensibilityPercentile = 0;
};

// The name of the first built-in tag of a document's tag list (maps with
// "name" and "system"), or an empty text when it has none.
QString firstSystemTag(const QVariantList &tags);

// Adds the documents up, saving each picture into `folder` as
// "<kind>_image_<n>.png"; where a picture cannot be saved the placeholder
// "<kind>_dummy.png" of `placeholders` takes its name, since the converter
// fails a page whose picture is missing. `sex` is "M", "F" or other; `age`
// 0 when unknown.
Summary summarise(const QList<Document> &documents, const QString &sex, int age, const QDir &folder,
                  const QString &placeholders = QString());

// "cImt", "arterial_age", the stenoses, "distensibility", the counts, the
// value texts and the percentiles.
void fillResultFields(const Summary &summary, QMap<QString, QVariant> &fields);

// The base picture names below the report's img_edit folder.
QString imtGraphName(const QString &sex);
QString distensibilityGraphName(const QString &sex);

// The pictures with the patient marked. `ageText` is the "patient_age" field.
QImage markImtGraph(QImage base, float meanImt, const QString &ageText);
QImage markDistensibilityGraph(QImage base, float meanDistensibility, const QString &ageText);
QImage markStripe(QImage base, float percentile, int age);
QImage markPlaqueStages(QImage base, float stenosis, const QString &label);

// Draws every picture from the base pictures in `imgEditDir` into `folder`;
// a picture that cannot be loaded or saved is left out.
void drawImages(const Summary &summary, const QString &sex, int age, const QString &ageText, const QString &imgEditDir,
                const QDir &folder);

} // namespace studyreport
