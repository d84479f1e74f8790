#include "ListColumnsU.h"

#include "widgets/FitText.h"

#include <QDateTime>
#include <QHash>

namespace {

// Patient numbers and the masters' codes are whole numbers of up to nine
// digits, as their number boxes accept them.
const QVariant kNumber = QVariant(qlonglong(999999999));

// A date and time whose text is as wide as any (digits are equally wide).
QDateTime LongestDateTime()
{
    return QDateTime(QDate(2026, 12, 28), QTime(23, 59));
}

// A patient's name or reading, and a ward's, room's or department's name,
// as long as their masters accept them.
QString LongestPatientName()
{
    return fit::fullWidth(50);
}

QString LongestPlaceName()
{
    return fit::fullWidth(25);
}

QString LongestDepartmentName()
{
    return fit::fullWidth(24);
}

// The evaluation kinds' labels, the widest not known before the font.
QVariantList KindLabels()
{
    QVariantList l;
    for (const char *k : {"一般", "HCU", "ICU", "ケア", "回復", "療養", "療届"})
        l << QString::fromUtf8(k);
    return l;
}

enum class Kind { Time, Label, Grows };

struct Form {
    Kind kind;
    QVariant value;
};

const QHash<QString, Form> &forms()
{
    static const QHash<QString, Form> f = [] {
        QHash<QString, Form> h;
        for (const char *t : {"NYUDTM", "TAIDTM", "NDTM", "TDTM", "INSDTM", "UPDDTM"})
            h.insert(QString::fromLatin1(t), {Kind::Time, LongestDateTime()});
        // Days and times the lists read as text.
        for (const char *t : {"NDTE", "TDTE", "SDTE", "HSTR", "HEND", "YSTR", "YEND"})
            h.insert(QString::fromLatin1(t), {Kind::Time, QStringLiteral("2026/12/28")});
        h.insert(QStringLiteral("UUPDDTM"), {Kind::Time, QStringLiteral("2026/12/28 23:59:59")});
        h.insert(QStringLiteral("BKNM"), {Kind::Label, KindLabels()});
        // The department's one-character name.
        h.insert(QStringLiteral("KARNM"), {Kind::Label, fit::fullWidth(1)});
        for (const char *n : {"NAME", "KANA"})
            h.insert(QString::fromLatin1(n), {Kind::Grows, LongestPatientName()});
        for (const char *n : {"BYONM", "ROOMNM"})
            h.insert(QString::fromLatin1(n), {Kind::Grows, LongestPlaceName()});
        h.insert(QStringLiteral("KANM"), {Kind::Grows, LongestDepartmentName()});
        for (const char *n : {"ID", "NTKNO", "BYOCD", "ROOMNO", "KACD", "SHOCD"})
            h.insert(QString::fromLatin1(n), {Kind::Grows, kNumber});
        return h;
    }();
    return f;
}

}  // namespace

QList<TGridColumn> WithColumnForms(QList<TGridColumn> cols)
{
    for (TGridColumn &c : cols) {
        if (c.longest.isValid())
            continue;
        const auto it = forms().constFind(c.fieldName.toUpper());
        if (it == forms().cend())
            continue;
        c.longest = it->value;
        c.growToData = it->kind == Kind::Grows;
    }
    return cols;
}
