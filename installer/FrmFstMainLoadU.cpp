/*
 * Loads master tables from CSV lists, either shipped as resources or given by the caller, each
 * described by a MasterTable of columns, keys, load mode and period-fitting rule. LoadTable builds
 * INSERT, existence SELECT and UPDATE statements from the description. Inside one transaction it
 * runs an optional before step, empties the table for Replace, splits and converts each line, fits
 * validity periods to the form's revision dates, and writes according to the mode. Any failure
 * rolls back that table's whole load and shows its message. The file also makes sure a current
 * administrator user exists.
 */
#include "FrmFstMainU.h"
#include "MasterListU.h"

#include "PasswordHash.h"
#include "ui/Ui.h"

#include <QApplication>
#include <QSet>
#include <optional>
#include <vector>

using namespace masterlist;

// ------------------------------------------------------------ load description

namespace masterlist {

// What a load does with the rows already in its table.
enum class LoadMode {
    Replace,        // empties the table first; a key met again in the list keeps its first line
    InsertMissing,  // leaves out a line whose key is in the table
    Upsert,         // a line whose key is in the table overwrites the row's update columns
};

// Where a column's value comes from.
enum class Source {
    Int,      // integer field
    Real,     // decimal field
    Text,     // trimmed text field, NULL when empty
    Code,     // trimmed text field as it is
    Memo,     // untrimmed text field with its line-break marks decoded; empty stays text
    Day,      // date text field; an empty one becomes 1899-12-30
    Stamp,    // date and time text field, NULL when empty
    Start,    // validity start field, fitted to the hospital's revision dates
    End,      // validity end field, fitted with the start
    Now,      // NOW()
    Null,     // NULL
    Literal,  // the number in `field`
};

struct Column {
    const char *name;  // column and parameter name
    Source source;
    int field = -1;  // index in the line (the value itself for Literal)
    int size = 0;    // text length
};

// The line named before the failure message.
enum class LineNaming { None, FiveFields, FourFields, CodePair };

struct MasterTable {
    const char *list;     // shipped list ":/masters/<list>.csv"
    const char *table;
    const char *message;  // shown when the load fails
    LoadMode mode;
    std::vector<Column> columns;
    std::vector<const char *> keys = {};     // a line's identity (see LoadMode)
    std::vector<const char *> updates = {};  // Upsert: columns a found row takes; empty: every non-key one
    FitRule fit = FitRule::I;                // for Start and End
    LineNaming naming = LineNaming::None;
};

}  // namespace masterlist

namespace {

const QString kCaption = QStringLiteral("RIV2");

// Column builders: the field index is the line position, except for fixed, where it is the literal
// value.
Column num(const char *n, int f) { return {n, Source::Int, f}; }
Column real(const char *n, int f) { return {n, Source::Real, f}; }
Column text(const char *n, int f, int size) { return {n, Source::Text, f, size}; }
Column code(const char *n, int f, int size) { return {n, Source::Code, f, size}; }
Column memo(const char *n, int f) { return {n, Source::Memo, f}; }
Column day(const char *n, int f) { return {n, Source::Day, f}; }
// 19 is the length of "YYYY-MM-DD HH24:MI:SS", for example "2020-01-01 00:00:00". The Start and
// End builders use 10, the length of "YYYY-MM-DD".
Column stamp(const char *n, int f) { return {n, Source::Stamp, f, 19}; }
Column from(const char *n, int f) { return {n, Source::Start, f, 10}; }
Column until(const char *n, int f) { return {n, Source::End, f, 10}; }
Column now(const char *n) { return {n, Source::Now}; }
Column null(const char *n) { return {n, Source::Null}; }
Column fixed(const char *n, int v) { return {n, Source::Literal, v}; }

// The shipped lists in load order.
const MasterTable kEvaluationCriteria{
    "M_HKIJUN", "M_HKIJUN", "評価基準マスタ更新に失敗しました。", LoadMode::Replace,
    {num("BKSYU", 0), num("RNO", 1), num("ATEN", 2), num("BTEN", 3), num("JOKEN", 4), from("STRDTM", 5),
     until("ENDDTM", 6)},
    {}, {}, FitRule::I};

// InsertMissing on CODE: setting codes already in the table keep their values, and only new codes
// are added.
const MasterTable kSystemSettings{
    "M_SYSTEM", "M_SYSTEM", "システムマスタ更新に失敗しました。", LoadMode::InsertMissing,
    {num("CODE", 0), num("NUM1", 1), num("NUM2", 2), real("DBL1", 3), real("DBL2", 4), text("STR1", 5, 255),
     text("STR2", 6, 255), stamp("DTM1", 7), stamp("DTM2", 8)},
    {"CODE"}};

// Replace without keys: the seen check at 823 needs keys, so duplicate lines are all inserted.
// now("INSDTM") reads no field, so field 9 of each line is not used.
const MasterTable kItemFields{
    "M_HYOFLD", "M_HYOFLD", "評価項目マスタ更新に失敗しました。", LoadMode::Replace,
    {num("BKSYU", 0), num("AB", 1), num("HYNO", 2), from("YDTESTR", 3), until("YDTEEND", 4), num("POS", 5),
     num("DSPKBN", 6), text("FLDNM", 7, 30), num("TEN", 8), now("INSDTM"), text("INSUSERID", 10, 24),
     day("UPDDTM", 11), text("UPDUSERID", 12, 24)},
    {}, {}, FitRule::IItems};

// The help texts keep their blanks; only the line-break marks change.
const MasterTable kItemNames{
    "M_HYONM", "M_HYONM", "評価名・定義更新に失敗しました。", LoadMode::Replace,
    {num("BKSYU", 0), num("AB", 1), num("HYNO", 2), from("YDTESTR", 3), until("YDTEEND", 4), text("HYNM", 5, 50),
     memo("HYTEIGI", 6), memo("HYKIJUN", 7), memo("HYRYUI", 8), num("DELKBN", 9), now("INSDTM"),
     text("INSUSERID", 11, 24), day("UPDDTM", 12), text("UPDUSERID", 13, 24)},
    {"BKSYU", "AB", "HYNO", "YDTESTR"}, {}, FitRule::IItems};

const MasterTable kFunctionRights{
    "M_BCTRL", "M_BCTRL", "機能権限マスタ更新に失敗しました。", LoadMode::InsertMissing,
    {num("GRP", 0), num("NO", 1), text("KNAME", 2, 64), num("RANK", 3)},
    {"GRP", "NO"}};

// Upsert with no update list: a found KBNGRP/KBNNO row has every non-key column overwritten.
const MasterTable kCodeLists{
    "M_KBN", "M_KBN", "区分マスタ更新に失敗しました。", LoadMode::Upsert,
    {num("KBNGRP", 0), num("KBNNO", 1), text("KBNNM1", 2, 64), text("KBNNM2", 3, 64), num("KBNNUM1", 4),
     num("KBNNUM2", 5), num("KBNNUM3", 6), real("KBNDBL1", 7), real("KBNDBL2", 8), day("KBNDTM1", 9),
     day("KBNDTM2", 10)},
    {"KBNGRP", "KBNNO"}};

// Lines before 2016 are left out by their rule.
const MasterTable kItemBreakdowns{
    "M_UCHIFLD", "M_UCHIFLD", "評価内訳項目マスタ更新に失敗しました。", LoadMode::Replace,
    {num("BKSYU", 0), num("AB", 1), num("HYNO", 2), from("YDTESTR", 3), until("YDTEEND", 4), num("POS", 5),
     num("UNO", 6), text("UNM", 7, 50), now("INSDTM"), text("INSUSERID", 9, 24), day("UPDDTM", 10),
     text("UPDUSERID", 11, 24)},
    {}, {}, FitRule::II};

// null("UPDDTM") takes no field, so line field 10 is never read.
const MasterTable kDischargeDestinations{
    "M_TAISAKI", "M_TAISAKI", "退院先マスタ更新に失敗しました。", LoadMode::Replace,
    {num("TSCD", 0), from("YDTESTR", 1), until("YDTEEND", 2), text("TSNM", 3, 64), text("TSRNM", 4, 64),
     num("ZKBN", 5), num("CZKBN", 6), num("KZKBN", 7), num("GRPKBN", 8), now("INSDTM"), text("INSUSERID", 9, 24),
     null("UPDDTM"), text("UPDUSERID", 11, 24)},
    {}, {}, FitRule::III};

// YDTESTR in the key is the fitted start, so two lines whose dates fit to the same start count as
// one.
const MasterTable kEfConversion{
    "M_EFCONV", "M_EFCONV", "EF変換マスタ更新に失敗しました。", LoadMode::Replace,
    {num("RDCD", 0), num("AB", 1), num("HYNO", 2), num("POS", 3), num("UNO", 4), text("SKNM", 5, 254),
     from("YDTESTR", 6), until("YDTEEND", 7), num("H1ONLY", 8), num("BKSYU", 9)},
    {"RDCD", "AB", "HYNO", "POS", "UNO", "YDTESTR", "BKSYU"}, {}, FitRule::IV, LineNaming::FiveFields};

// The general list marks its drugs FLG0; the HCU list adds FLG1 to them.
const MasterTable kExcludedDrugs{
    "M_JOGAIDRUG", "M_JOGAIDRUG", "除外薬剤マスタ更新に失敗しました。", LoadMode::Replace,
    {num("RDCD", 0), from("YDTESTR", 1), until("YDTEEND", 2), text("DRUGNM", 3, 128), fixed("FLG0", 1),
     fixed("FLG1", 0)},
    {"RDCD", "YDTESTR"}, {}, FitRule::V, LineNaming::FourFields};

// Code keeps an empty YJSCD as empty text rather than NULL, so the key test can still match it.
const MasterTable kDrugPriceList{
    "M_YJSH", "M_YJSH", "薬価基準収載品目マスタ更新に失敗しました。", LoadMode::InsertMissing,
    {code("YJSCD", 0, 12), text("SBNM", 1, 64), text("KIKAK", 2, 128), text("HINNM", 3, 128)},
    {"YJSCD"}, {}, FitRule::I, LineNaming::FourFields};

const MasterTable kReceiptDrugMap{
    "M_RDYJS_C", "M_RDYJS_C", "レセ電薬価基準収載品目変換マスタ更新に失敗しました。", LoadMode::InsertMissing,
    {num("RDCD", 0), code("YJSCD", 1, 12)},
    {"RDCD", "YJSCD"}, {}, FitRule::I, LineNaming::CodePair};

// This writes into the same M_JOGAIDRUG table. A found row takes only FLG1 = 1 and keeps FLG0 from
// the general list. A drug that is only in this list is inserted with FLG0 0 and FLG1 1.
const MasterTable kHcuExcludedDrugs{
    "M_JOGAIDRUGHCU", "M_JOGAIDRUG", "除外薬剤マスタ(HCU)更新に失敗しました。", LoadMode::Upsert,
    {num("RDCD", 0), from("YDTESTR", 1), until("YDTEEND", 2), text("DRUGNM", 3, 128), fixed("FLG0", 0),
     fixed("FLG1", 1)},
    {"RDCD", "YDTESTR"}, {"FLG1"}, FitRule::VI, LineNaming::FourFields};

// Hourglass for the length of one load; the previous cursor comes back.
struct LoadCursor {
    // processEvents lets the cursor change show before the load blocks the event loop.
    LoadCursor()
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::processEvents();
    }
    // Runs on every way out of LoadTable, exceptions included.
    ~LoadCursor() { QApplication::restoreOverrideCursor(); }
};

// Missing fields are padded with empty text: ["1","2"] with count 4 gives "1/2//".
QString joinFields(const QStringList &f, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << (i < f.size() ? f.at(i) : QString());
    return parts.join(QLatin1Char('/'));
}

// The revision start dates of the form; a date not read yet is its default.
RevisionDates revisionDates(const TFrmFstMain &f)
{
    // Any form date that is not valid falls back to the matching default.
    const RevisionDates d = RevisionDates::defaults();
    auto pick = [](const QDateTime &v, const QDate &def) { return v.isValid() ? v.date() : def; };
    return RevisionDates{pick(f.FdtmH26KDTE, d.r2014), pick(f.FdtmH28KDTE, d.r2016), pick(f.FdtmH30KDTE, d.r2018),
                         pick(f.Fdtm2020KDTE, d.r2020), pick(f.FdtmR04KDTE, d.r2022), pick(f.FdtmR06KDTE, d.r2024)};
}

bool exists(db::Query &q)
{
    // The query is closed again so it can be bound and opened for the next line.
    const bool found = !q.open().isEmpty();
    q.close();
    return found;
}

bool isOneOf(const char *name, const std::vector<const char *> &names)
{
    // Names are compared by content, not by pointer.
    for (const char *n : names)
        if (qstrcmp(n, name) == 0)
            return true;
    return false;
}

// The SQL value of a column: its parameter, converted where it is a date.
QString valueOf(const Column &c)
{
    // The parameter is named after the column, for example ":BKSYU".
    const QString param = QLatin1Char(':') + QLatin1String(c.name);
    switch (c.source) {
    case Source::Day:
    case Source::Start:
    case Source::End:
        return QStringLiteral("TO_TIMESTAMP(%1, 'YYYY-MM-DD')").arg(param);
    case Source::Stamp:
        return QStringLiteral("TO_TIMESTAMP(%1, 'YYYY-MM-DD HH24:MI:SS')").arg(param);
    case Source::Now:
        return QStringLiteral("NOW()");
    case Source::Null:
        return QStringLiteral("NULL");
    case Source::Literal:
        // A Literal's number is written into the SQL text and gets no parameter: fixed("FLG0", 1)
        // gives 1.
        return QString::number(c.field);
    default:
        return param;
    }
}

QString quoted(const char *name)
{
    return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
}

// "COL" = value, joined by `glue`, for the columns of `t` named in `names`
// (every column not in `except` when `names` is empty).
QString assignments(const MasterTable &t, const std::vector<const char *> &names, const std::vector<const char *> &except,
                    const QString &glue)
{
    // Example: keys {"GRP", "NO"} joined by " AND " give "GRP" = :GRP AND "NO" = :NO. For the HCU
    // list, updates {"FLG1"} give "FLG1" = 0 or 1 as its literal.
    QStringList parts;
    for (const Column &c : t.columns)
        if (names.empty() ? !isOneOf(c.name, except) : isOneOf(c.name, names))
            parts << quoted(c.name) + QStringLiteral(" = ") + valueOf(c);
    return parts.join(glue);
}

// A parameter value of one line.
struct Bound {
    // Points into the static description's columns, which outlive every load.
    const Column *column;
    db::ParamType type;
    QVariant value;
};

}  // namespace

// ------------------------------------------------------------ list format

void TFrmFstMain::SplitCsvLine(QStringList &list, const QString &line)
{
    list.clear();
    // A NUL ends the text.
    const int nul = line.indexOf(QChar(0));
    const QString t = nul >= 0 ? line.left(nul) : line;
    const int n = t.size();
    int i = 0;
    auto skipControls = [&] {
        // Only codes 1 to 31 are skipped; a blank (32) stays part of an unquoted field.
        while (i < n && t.at(i).unicode() >= 1 && t.at(i).unicode() <= 31)
            ++i;
    };
    skipControls();
    while (i < n) {
        QString field;
        // A quoted field runs to its closing quote and may hold commas and control characters.
        if (t.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (t.at(i) == QLatin1Char('"')) {
                    // A doubled quote inside a quoted field stands for one quote: "x""y" gives
                    // x"y.
                    if (i + 1 < n && t.at(i + 1) == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += t.at(i);
                ++i;
            }
        } else {
            const int b = i;
            // An unquoted field ends at a comma or at any control character.
            while (i < n && t.at(i).unicode() >= 32 && t.at(i) != QLatin1Char(','))
                ++i;
            field = t.mid(b, i - b);
        }
        list << field;
        skipControls();
        // A comma at the very end adds no empty field: "a," gives ["a"], but "a,,999" gives ["a",
        // "", "999"].
        if (i < n && t.at(i) == QLatin1Char(',')) {
            ++i;
            skipControls();
        }
    }
}

QString TFrmFstMain::DecodeLineBreaks(const QString &text)
{
    QString r = text;
    // The two-character mark becomes CR LF: "a/\b" gives "a", CR LF, "b".
    r.replace(QStringLiteral("/\\"), QStringLiteral("\r\n"));
    return r;
}

QStringList TFrmFstMain::MasterLines(const QString &name)
{
    return SplitLines(ResourceText(QStringLiteral(":/masters/") + name + QStringLiteral(".csv")));
}

// A list missing from the program is a broken build: the load fails with
// its own message instead of ending the program.
bool TFrmFstMain::ShippedLines(const MasterTable &t, QStringList &lines)
{
    try {
        lines = MasterLines(QString::fromLatin1(t.list));
        return true;
    } catch (const std::exception &) {
        Ui::warn(QString::fromUtf8(t.message), kCaption, this);
        return false;
    }
}

bool TFrmFstMain::LoadShipped(const MasterTable &t)
{
    QStringList lines;
    return ShippedLines(t, lines) && LoadTable(t, lines);
}

// ------------------------------------------------------------ load frame

bool TFrmFstMain::LoadTable(const MasterTable &t, const QStringList &lines, const std::function<void()> &before)
{
    // The cursor is held for the whole call, including the error messages.
    LoadCursor cursor;
    // The revision dates are read once and used for every line of this load.
    const RevisionDates rd = revisionDates(*this);
    const QString table = QStringLiteral("\"RIV2\".") + quoted(t.table);

    // The statements, from the fixed names of the description.
    db::Query ins(connection()), test(connection()), upd(connection());
    QStringList cols, vals;
    // cols and vals are built in the same column order, so the INSERT's names and values line up.
    for (const Column &c : t.columns) {
        cols << quoted(c.name);
        vals << valueOf(c);
    }
    ins.add(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QLatin1Char(')'));
    ins.add(QStringLiteral(" VALUES (") + vals.join(QStringLiteral(", ")) + QLatin1Char(')'));
    // Replace writes into an emptied table, so it needs no existence test or update.
    if (t.mode != LoadMode::Replace) {
        const QString where = QStringLiteral(" WHERE ") + assignments(t, t.keys, {}, QStringLiteral(" AND "));
        test.add(QStringLiteral("SELECT 1 FROM ") + table + where);
        upd.add(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ")
                + assignments(t, t.updates, t.keys, QStringLiteral(", ")) + where);
    }
    // The existence test takes only the key parameters; the update and the insert take all of
    // them.
    auto bind = [&t](db::Query &q, const QVector<Bound> &values, bool keysOnly) {
        for (const Bound &b : values)
            if (!keysOnly || isOneOf(b.column->name, t.keys))
                q.setParam(QLatin1String(b.column->name), b.type, b.value, b.column->size);
    };

    QSet<QString> seen;  // keys written by this load (Replace)
    QStringList fields;
    // -1 marks a failure that is not tied to a line, so no line is named for it.
    int lineNo = -1;
    std::optional<db::TransactionGuard> tx;
    try {
        // The transaction starts before `before`, so that step's statements commit or roll back
        // together with the load.
        tx.emplace(connection());
        if (before)
            before();
        if (t.mode == LoadMode::Replace) {
            db::Query del(connection());
            del.add(QStringLiteral("DELETE FROM ") + table);
            del.execSql();
        }
        for (int i = 0; i < lines.size(); ++i) {
            lineNo = i;
            // The extra field makes the list's own last field end in a comma.
            SplitCsvLine(fields, lines.at(i) + QStringLiteral(",999"));

            // Every field is converted before the period is fitted.
            QVector<Bound> values;
            QDate s, e;
            const Column *startCol = nullptr;
            const Column *endCol = nullptr;
            // Start and End are only held here and are bound after fitting. Now, Null and Literal
            // need no parameter.
            for (const Column &c : t.columns) {
                switch (c.source) {
                case Source::Int:
                    values.push_back({&c, db::ParamType::Integer, IntField(fields, c.field)});
                    break;
                case Source::Real:
                    values.push_back({&c, db::ParamType::Double, RealField(fields, c.field)});
                    break;
                case Source::Text:
                case Source::Stamp:
                    values.push_back({&c, db::ParamType::Text, TextOrNull(Field(fields, c.field))});
                    break;
                case Source::Code:
                    values.push_back({&c, db::ParamType::Text, Field(fields, c.field)});
                    break;
                case Source::Memo: {
                    // An empty field is empty text, not NULL.
                    const QString memo = DecodeLineBreaks(RawField(fields, c.field));
                    values.push_back({&c, db::ParamType::LongText, memo.isNull() ? QStringLiteral("") : memo});
                    break;
                }
                case Source::Day:
                    values.push_back({&c, db::ParamType::Text, DateTextOrEmptyDay(Field(fields, c.field))});
                    break;
                case Source::Start:
                    s = DateField(fields, c.field);
                    startCol = &c;
                    break;
                case Source::End:
                    e = DateField(fields, c.field);
                    endCol = &c;
                    break;
                case Source::Now:
                case Source::Null:
                case Source::Literal:
                    break;
                }
            }
            // The period is fitted only when the table has both a Start and an End column.
            if (startCol && endCol) {
                const Fit fit = FitValidity(t.fit, s, e, rd);
                // One unfittable period fails the whole table, and the catch at 850 reports it.
                if (fit.outcome == FitOutcome::Unfittable)
                    throw UnfittableDate();
                // A line whose period the rule leaves out is not written.
                if (fit.outcome == FitOutcome::Skipped)
                    continue;
                values.push_back({startCol, db::ParamType::Text, DayText(fit.start)});
                values.push_back({endCol, db::ParamType::Text, DayText(fit.end)});
            }

            if (t.mode == LoadMode::Replace) {
                // The key text joins the bound key values in key order with '|'. Start and end are
                // the fitted dates, so the first line per fitted key wins.
                if (!t.keys.empty()) {
                    QStringList key;
                    for (const char *k : t.keys)
                        for (const Bound &b : values)
                            if (qstrcmp(b.column->name, k) == 0)
                                key << b.value.toString();
                    const QString joined = key.join(QLatin1Char('|'));
                    if (seen.contains(joined))
                        continue;
                    seen.insert(joined);
                }
            } else {
                bind(test, values, true);
                // A found key skips the insert: Upsert updates the row first, and InsertMissing
                // leaves it as it is.
                if (exists(test)) {
                    if (t.mode == LoadMode::Upsert) {
                        bind(upd, values, false);
                        upd.execSql();
                    }
                    continue;
                }
            }
            bind(ins, values, false);
            ins.execSql();
        }
        // Reset before the commit, so a failing commit names no line.
        lineNo = -1;
        tx->commit();
        return true;
    } catch (const UnfittableDate &) {
        tx.reset();
        connection().rollbackQuietly();
        Ui::warn(QStringLiteral("更新改定日付取得異常が発生しました。"), kCaption, this);
        return false;
    } catch (const std::exception &) {
        // The line is named in the table's own way before the failure message.
        if (lineNo >= 0) {
            switch (t.naming) {
            case LineNaming::None:
                break;
            case LineNaming::FiveFields:
                Ui::plain(joinFields(fields, 5), this);
                break;
            case LineNaming::FourFields:
                Ui::plain(joinFields(fields, 4), this);
                break;
            case LineNaming::CodePair:
                // CodePair names the line by its 0-based list index and its first two fields.
                Ui::plain(QString::number(lineNo) + QStringLiteral("件目") + fields.value(0) + QLatin1Char('/')
                              + fields.value(1),
                          this);
                break;
            }
        }
        tx.reset();
        connection().rollbackQuietly();
        Ui::warn(QString::fromUtf8(t.message), kCaption, this);
        return false;
    }
}

// ------------------------------------------------------------ the loads

bool TFrmFstMain::LoadEvaluationCriteria() { return LoadShipped(kEvaluationCriteria); }
// Each table has a shipped-list load and a load of lines supplied by the caller, both through
// LoadTable.
bool TFrmFstMain::LoadEvaluationCriteria(const QStringList &lines) { return LoadTable(kEvaluationCriteria, lines); }
bool TFrmFstMain::LoadSystemSettings() { return LoadShipped(kSystemSettings); }
bool TFrmFstMain::LoadSystemSettings(const QStringList &lines) { return LoadTable(kSystemSettings, lines); }
bool TFrmFstMain::LoadItemFields() { return LoadShipped(kItemFields); }
bool TFrmFstMain::LoadItemFields(const QStringList &lines) { return LoadTable(kItemFields, lines); }
bool TFrmFstMain::LoadItemNames() { return LoadShipped(kItemNames); }
bool TFrmFstMain::LoadItemNames(const QStringList &lines) { return LoadTable(kItemNames, lines); }
bool TFrmFstMain::LoadFunctionRights() { return LoadShipped(kFunctionRights); }
bool TFrmFstMain::LoadFunctionRights(const QStringList &lines) { return LoadTable(kFunctionRights, lines); }
bool TFrmFstMain::LoadCodeLists() { return LoadShipped(kCodeLists); }
bool TFrmFstMain::LoadCodeLists(const QStringList &lines) { return LoadTable(kCodeLists, lines); }
bool TFrmFstMain::LoadItemBreakdowns() { return LoadShipped(kItemBreakdowns); }
bool TFrmFstMain::LoadItemBreakdowns(const QStringList &lines) { return LoadTable(kItemBreakdowns, lines); }
bool TFrmFstMain::LoadDischargeDestinationMaster() { return LoadShipped(kDischargeDestinations); }
bool TFrmFstMain::LoadDischargeDestinationMaster(const QStringList &lines)
{
    return LoadTable(kDischargeDestinations, lines);
}
bool TFrmFstMain::LoadExcludedDrugs() { return LoadShipped(kExcludedDrugs); }
bool TFrmFstMain::LoadExcludedDrugs(const QStringList &lines) { return LoadTable(kExcludedDrugs, lines); }
bool TFrmFstMain::LoadDrugPriceList() { return LoadShipped(kDrugPriceList); }
bool TFrmFstMain::LoadDrugPriceList(const QStringList &lines) { return LoadTable(kDrugPriceList, lines); }
bool TFrmFstMain::LoadReceiptDrugMap() { return LoadShipped(kReceiptDrugMap); }
bool TFrmFstMain::LoadReceiptDrugMap(const QStringList &lines) { return LoadTable(kReceiptDrugMap, lines); }
bool TFrmFstMain::LoadHcuExcludedDrugs() { return LoadShipped(kHcuExcludedDrugs); }
bool TFrmFstMain::LoadHcuExcludedDrugs(const QStringList &lines) { return LoadTable(kHcuExcludedDrugs, lines); }

// Also goes through the overload taking lines, so the column changes run for the shipped list too.
bool TFrmFstMain::LoadEfConversion()
{
    QStringList lines;
    return ShippedLines(kEfConversion, lines) && LoadEfConversion(lines);
}

bool TFrmFstMain::LoadEfConversion(const QStringList &lines)
{
    // An older table gets its validity and H1 columns inside the load's own
    // transaction.
    return LoadTable(kEfConversion, lines, [this] {
        // Evaluations of 2023 had A04 scored 2; that year's rules give 1.
        if (QDate::currentDate().year() == 2023)
            ExecStatements(connection(), QStringLiteral(
                "UPDATE \"RIV2\".\"D_INPDT\" SET \"A04\" = 1 WHERE \"A04\" = 2 AND \"BKSYU\" IN (0,3)"));
        // Existing rows get 1899-12-31 as their start through the default. The primary key is
        // rebuilt with YDTESTR, so rows differing only in their start can both exist.
        if (ColumnMissingB(QStringLiteral("M_EFCONV"), QStringLiteral("YDTESTR")))
            ExecStatements(connection(), QStringLiteral(
                "ALTER TABLE \"RIV2\".\"M_EFCONV\" ADD COLUMN \"YDTESTR\" timestamp with time zone NOT NULL"
                " DEFAULT TO_TIMESTAMP('1899-12-31','YYYY-MM-DD');\n"
                "ALTER TABLE \"RIV2\".\"M_EFCONV\" ADD COLUMN \"YDTEEND\" timestamp with time zone;\n"
                "ALTER TABLE \"RIV2\".\"M_EFCONV\" DROP CONSTRAINT \"M_EFCONV_pkey\";\n"
                "ALTER TABLE \"RIV2\".\"M_EFCONV\" ADD CONSTRAINT \"M_EFCONV_pkey\""
                " PRIMARY KEY (\"RDCD\", \"AB\", \"HYNO\", \"POS\", \"UNO\", \"YDTESTR\");"));
        // Existing rows get H1ONLY 0 through the default.
        if (ColumnMissingB(QStringLiteral("M_EFCONV"), QStringLiteral("H1ONLY")))
            ExecStatements(connection(), QStringLiteral(
                "ALTER TABLE \"RIV2\".\"M_EFCONV\" ADD COLUMN \"H1ONLY\" integer NOT NULL DEFAULT 0;"));
    });
}

// ------------------------------------------------------------ first administrator

QString TFrmFstMain::AdministratorPassword()
{
    // Also when the window was never shown (batch run).
    if (FstrAPPath.isEmpty())
        FstrAPPath = GetAppDataFolder() + QStringLiteral("/RIV2/");
    QString value;
    // An empty stored value counts as none, and the fixed default below is used instead.
    if (ReadSetting(QStringLiteral("QALUPD"), QStringLiteral("ADMINPASS"), value) && !value.isEmpty())
        return value;
    return QStringLiteral("mofu");
}

bool TFrmFstMain::EnsureAdministratorUser()
{
    std::optional<db::TransactionGuard> tx;
    try {
        db::Query q(connection());
        // Only a usable administrator counts: latest version, not deleted.
        q.add(QStringLiteral("SELECT \"USERID\" FROM \"RIV2\".\"M_USER\""));
        q.add(QStringLiteral(" WHERE \"ACTKBN\" = 1 AND \"RANK\" = 2 AND \"DELKBN\" = 0"));
        // Any current rank-2 user, whatever its USERID, counts. Then nothing is written and no
        // transaction is opened.
        if (!q.open().isEmpty())
            return true;
        const QString password = AdministratorPassword();
        tx.emplace(connection());
        // Retired and deleted versions of admin stay as the record of who did
        // what; a current one of a lower rank is superseded, so one version
        // stays current. The administrator is the version after the highest.
        q.clear();
        // No current rank-2 user exists at this point, so any current admin version is of a lower
        // rank.
        q.add(QStringLiteral("UPDATE \"RIV2\".\"M_USER\" SET \"ACTKBN\" = 0, \"UPDDTM\" = NOW(), \"UPDUSERID\" = 'admin'"));
        q.add(QStringLiteral(" WHERE \"USERID\" = :USERID AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
        q.setStr(QStringLiteral("USERID"), QStringLiteral("admin"), 24);
        q.execSql();
        q.clear();
        q.add(QStringLiteral("SELECT COALESCE(MAX(\"RNO\"), 0) AS \"RNO\" FROM \"RIV2\".\"M_USER\" WHERE \"USERID\" = :USERID"));
        q.setStr(QStringLiteral("USERID"), QStringLiteral("admin"), 24);
        // The highest RNO counts every admin version, retired and deleted ones included: versions
        // 1 to 3 give 4, and none gives 0 + 1 = 1.
        const int rno = q.open().asInt(QStringLiteral("RNO")) + 1;
        q.clear();
        q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_USER\""));
        q.add(QStringLiteral(" (\"USERID\", \"RNO\", \"ACTKBN\", \"PASSW\", \"USERKANA\", \"USERNM\", \"RANK\", \"DELKBN\","));
        q.add(QStringLiteral("  \"INSDTM\", \"INSUSERID\", \"UPDDTM\", \"UPDUSERID\")"));
        q.add(QStringLiteral(" VALUES (:USERID, :RNO, 1, :PASSW, :USERKANA, :USERNM, :RANK, 0, NOW(), 'admin', NULL, NULL)"));
        q.setStr(QStringLiteral("USERID"), QStringLiteral("admin"), 24);
        q.setInt(QStringLiteral("RNO"), rno);
        // Only the hash of the password is stored.
        q.setStr(QStringLiteral("PASSW"), pwhash::hash(password));
        q.setStr(QStringLiteral("USERKANA"), QStringLiteral("しょきかんりしゃ"), 50);
        q.setStr(QStringLiteral("USERNM"), QStringLiteral("初期管理者"), 50);
        q.setInt(QStringLiteral("RANK"), 2);
        q.execSql();
        tx->commit();
        return true;
    } catch (const std::exception &) {
        tx.reset();
        connection().rollbackQuietly();
        Ui::warn(QStringLiteral("初期利用者更新に失敗しました。"), kCaption, this);
        return false;
    }
}
