/*
 * Writes test rows through insertRow, which builds a named-parameter INSERT into schema RIV2 from
 * a list of column and value pairs. Each typed helper turns its struct or arguments into such a
 * Row and calls insertRow once. The QVariant type of each value picks its binding: Int and Bool as
 * integers, QDateTime as a timestamp, anything else, a null value included, as text.
 */
#include "Seed.h"

#include <QDateTime>
#include <QStringList>

namespace testsupport {

namespace {

QString column(QChar group, int n)
{
    // Example: group 'A' and 3 give "A03"; numbers are padded to two digits.
    return QStringLiteral("%1%2").arg(group).arg(n, 2, 10, QLatin1Char('0'));
}

template <std::size_t N>
void addItems(Row &row, QChar group, const std::array<int, N> &points)
{
    // Columns are numbered from 1 in array order, so an array of N points fills A01 up to its Nth
    // column.
    for (std::size_t i = 0; i < N; ++i)
        row.push_back({column(group, int(i) + 1), points[i]});
}

QVariant orNull(const std::optional<int> &v)
{
    // An empty optional becomes a null QVariant, which insertRow binds through the text path.
    return v ? QVariant(*v) : QVariant();
}

// A time column's value: empty text writes NULL like a null value.
QVariant timeValue(const QVariant &t)
{
    // Values that are not strings, QDateTime included, pass through unchanged.
    return t.metaType().id() == QMetaType::QString && t.toString().isEmpty() ? QVariant() : t;
}

}  // namespace

void insertRow(db::Connection &c, const QString &table, const Row &row)
{
    QStringList cols, params;
    db::Query q(c);
    for (const auto &[name, value] : row) {
        // Quoting keeps the upper-case column names; each parameter is named after its column.
        cols << QLatin1Char('"') + name + QLatin1Char('"');
        params << QLatin1Char(':') + name;
        // A Bool is bound through setInt like an Int.
        switch (value.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::Bool:
            q.setInt(name, value);
            break;
        case QMetaType::QDateTime:
            q.setDateTime(name, value.toDateTime());
            break;
        default:
            q.setParam(name, db::ParamType::Text, value);
        }
    }
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"%1\" (%2)").arg(table, cols.join(QLatin1Char(','))));
    q.add(QStringLiteral("VALUES (%1)").arg(params.join(QLatin1Char(','))));
    q.execSql();
}

void insertStay(db::Connection &c, const Stay &s)
{
    // A zero NNTKNO falls back to the stay's own NTKNO, so a first stretch links to itself; INSDTM
    // is the current time, so it differs between runs.
    insertRow(c, QStringLiteral("D_NTDATA"),
              {{QStringLiteral("NTKNO"), s.NTKNO},
               {QStringLiteral("RNO"), s.RNO},
               {QStringLiteral("NKBN"), s.NKBN},
               {QStringLiteral("ID"), s.ID},
               {QStringLiteral("NYUDTM"), timeValue(s.NYUDTM)},
               {QStringLiteral("TAIDTM"), timeValue(s.TAIDTM)},
               {QStringLiteral("KACD"), s.KACD},
               {QStringLiteral("JOGAI"), s.JOGAI},
               {QStringLiteral("NYUKBN"), s.NYUKBN},
               {QStringLiteral("TAIKBN"), s.TAIKBN},
               {QStringLiteral("DKBN"), s.DKBN},
               {QStringLiteral("BYOCD"), s.BYOCD},
               {QStringLiteral("ROOMNO"), s.ROOMNO},
               {QStringLiteral("BKSYU"), s.BKSYU},
               {QStringLiteral("NNTKNO"), s.NNTKNO ? s.NNTKNO : s.NTKNO},
               {QStringLiteral("KHKBN"), s.KHKBN},
               {QStringLiteral("ZAIKBN"), s.ZAIKBN},
               {QStringLiteral("KAIKBN"), s.KAIKBN},
               {QStringLiteral("NKKBN"), s.NKKBN},
               {QStringLiteral("TKKBN"), s.TKKBN},
               {QStringLiteral("INSDTM"), QDateTime::currentDateTime()},
               {QStringLiteral("INSUSERID"), s.INSUSERID}});
}

Evaluation &Evaluation::item(const char *column, int points)
{
    // The first character picks the group and the rest is read as a 1-based number: "B06" sets
    // B[5]. Any letter other than A or B goes to C, and an index outside the array makes at()
    // throw std::out_of_range.
    const QChar group = QLatin1Char(column[0]);
    const int i = QByteArray(column + 1).toInt() - 1;
    if (group == QLatin1Char('A'))
        A.at(i) = points;
    else if (group == QLatin1Char('B'))
        B.at(i) = points;
    else
        C.at(i) = points;
    // Returning the evaluation lets item calls chain.
    return *this;
}

void insertUnitRow(db::Connection &c, const UnitRow &u)
{
    // Every unit row gets ACTKBN 1 and SHOCD 0; its five TAN columns are named TAN1 to TAN5 with
    // no zero padding, unlike the item columns.
    Row row{{QStringLiteral("INPKNO"), u.INPKNO}, {QStringLiteral("RNO"), u.RNO},
            {QStringLiteral("NTKNO"), u.NTKNO},   {QStringLiteral("NKBN"), u.NKBN},
            {QStringLiteral("BKSYU"), u.BKSYU},   {QStringLiteral("ACTKBN"), 1},
            {QStringLiteral("NDTM"), u.NDTM},     {QStringLiteral("SHOCD"), 0}};
    for (int i = 0; i < 5; ++i)
        row.push_back({QStringLiteral("TAN%1").arg(i + 1), u.TAN[i]});
    row.push_back({QStringLiteral("INSDTM"), QDateTime::currentDateTime()});
    row.push_back({QStringLiteral("INSUSERID"), u.INSUSERID});
    insertRow(c, QStringLiteral("D_INPTANI"), row);
}

void insertEvaluation(db::Connection &c, const Evaluation &e)
{
    // A null INSDTM takes the current time; a given one is kept, so a test can fix the insertion
    // time.
    Row row{{QStringLiteral("INPKNO"), e.INPKNO},
            {QStringLiteral("RNO"), e.RNO},
            {QStringLiteral("NTKNO"), e.NTKNO},
            {QStringLiteral("NKBN"), e.NKBN},
            {QStringLiteral("BKSYU"), e.BKSYU},
            {QStringLiteral("ACTKBN"), e.ACTKBN},
            {QStringLiteral("NDTM"), timeValue(e.NDTM)},
            {QStringLiteral("SHOCD"), orNull(e.SHOCD)},
            {QStringLiteral("GAI"), e.GAI},
            {QStringLiteral("EFKFLG"), orNull(e.EFKFLG)},
            {QStringLiteral("INSDTM"), e.INSDTM.isNull() ? QVariant(QDateTime::currentDateTime()) : e.INSDTM},
            {QStringLiteral("INSUSERID"), e.INSUSERID}};
    // The A, B and C item columns follow the fixed columns in array order.
    addItems(row, QLatin1Char('A'), e.A);
    addItems(row, QLatin1Char('B'), e.B);
    addItems(row, QLatin1Char('C'), e.C);
    insertRow(c, QStringLiteral("D_INPDT"), row);
}

void insertItemMaster(db::Connection &c, const QString &table, const ItemKey &key, const Row &columns)
{
    // The five key columns come first, followed by the caller's own columns.
    insertRow(c, table,
              Row{{QStringLiteral("BKSYU"), key.BKSYU},
                  {QStringLiteral("AB"), key.AB},
                  {QStringLiteral("HYNO"), key.HYNO},
                  {QStringLiteral("YDTESTR"), key.YDTESTR},
                  {QStringLiteral("YDTEEND"), key.YDTEEND}}
                  + columns);
}

void insertWard(db::Connection &c, int BYOCD, const QString &BYONM)
{
    // Wards, rooms and departments are all written with DSPKBN 0.
    insertRow(c, QStringLiteral("M_BYOTO"),
              {{QStringLiteral("BYOCD"), BYOCD}, {QStringLiteral("BYONM"), BYONM}, {QStringLiteral("DSPKBN"), 0}});
}

void insertRoom(db::Connection &c, int BYOCD, int ROOMNO, const QString &ROOMNM)
{
    insertRow(c, QStringLiteral("M_ROOM"),
              {{QStringLiteral("BYOCD"), BYOCD},
               {QStringLiteral("ROOMNO"), ROOMNO},
               {QStringLiteral("ROOMNM"), ROOMNM},
               {QStringLiteral("DSPKBN"), 0}});
}

void insertDept(db::Connection &c, int KACD, const QString &KANM, const QString &KARNM)
{
    insertRow(c, QStringLiteral("M_KA"),
              {{QStringLiteral("KACD"), KACD},
               {QStringLiteral("KANM"), KANM},
               {QStringLiteral("KARNM"), KARNM},
               {QStringLiteral("DSPKBN"), 0}});
}

void insertPatient(db::Connection &c, int ID, const QString &KANA, const QString &NAME)
{
    // Every patient gets RNO 1, ACTKBN 1, SEX 0, DELKBN 0 and the same birth date, bound as text.
    insertRow(c, QStringLiteral("M_KANJA"),
              {{QStringLiteral("ID"), ID},
               {QStringLiteral("RNO"), 1},
               {QStringLiteral("ACTKBN"), 1},
               {QStringLiteral("KANA"), KANA},
               {QStringLiteral("NAME"), NAME},
               {QStringLiteral("SEX"), 0},
               {QStringLiteral("BIRTH"), QStringLiteral("1950-01-01")},
               {QStringLiteral("DELKBN"), 0}});
}

void insertA06SubItems(db::Connection &c, int INPKNO, int RNO, int BKSYU, const std::array<int, 13> &U, int NKBN)
{
    // Sub-item rows always use AB 0, HYNO 60 and POS 2; the thirteen values go to U01 up to U13,
    // padded to two digits.
    Row row{{QStringLiteral("INPKNO"), INPKNO}, {QStringLiteral("BKSYU"), BKSYU}, {QStringLiteral("AB"), 0},
            {QStringLiteral("HYNO"), 60},       {QStringLiteral("POS"), 2},       {QStringLiteral("RNO"), RNO},
            {QStringLiteral("NKBN"), NKBN}};
    for (int i = 0; i < 13; ++i)
        row.append({QStringLiteral("U%1").arg(i + 1, 2, 10, QLatin1Char('0')), U[i]});
    insertRow(c, QStringLiteral("D_INPDTU"), row);
}

}  // namespace testsupport
