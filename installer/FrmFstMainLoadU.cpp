#include "FrmFstMainU.h"
#include "MasterListU.h"

#include "PasswordHash.h"
#include "ui/Ui.h"

#include <QApplication>
#include <QHash>
#include <QSet>
#include <optional>

using namespace masterlist;

namespace {

const QString kCaption = QStringLiteral("RIV2");

// Hourglass for the length of one load; the previous cursor comes back.
struct LoadCursor {
    LoadCursor()
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::processEvents();
    }
    ~LoadCursor() { QApplication::restoreOverrideCursor(); }
};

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
    const RevisionDates d = RevisionDates::defaults();
    auto pick = [](const QDateTime &v, const QDate &def) { return v.isValid() ? v.date() : def; };
    return RevisionDates{pick(f.FdtmH26KDTE, d.r2014), pick(f.FdtmH28KDTE, d.r2016), pick(f.FdtmH30KDTE, d.r2018),
                         pick(f.Fdtm2020KDTE, d.r2020), pick(f.FdtmR04KDTE, d.r2022), pick(f.FdtmR06KDTE, d.r2024)};
}

Fit fitOrStop(FitRule rule, const QDate &s, const QDate &e, const RevisionDates &rd)
{
    const Fit f = FitValidity(rule, s, e, rd);
    if (f.outcome == FitOutcome::Unfittable)
        throw UnfittableDate();
    return f;
}

bool exists(db::Query &q)
{
    const bool found = !q.open().isEmpty();
    q.close();
    return found;
}

// The message of each load when it fails, by list name.
QString failMessage(const QString &list)
{
    static const QHash<QString, QString> messages{
        {QStringLiteral("M_HKIJUN"), QStringLiteral("評価基準マスタ更新に失敗しました。")},
        {QStringLiteral("M_SYSTEM"), QStringLiteral("システムマスタ更新に失敗しました。")},
        {QStringLiteral("M_HYOFLD"), QStringLiteral("評価項目マスタ更新に失敗しました。")},
        {QStringLiteral("M_HYONM"), QStringLiteral("評価名・定義更新に失敗しました。")},
        {QStringLiteral("M_BCTRL"), QStringLiteral("機能権限マスタ更新に失敗しました。")},
        {QStringLiteral("M_KBN"), QStringLiteral("区分マスタ更新に失敗しました。")},
        {QStringLiteral("M_UCHIFLD"), QStringLiteral("評価内訳項目マスタ更新に失敗しました。")},
        {QStringLiteral("M_TAISAKI"), QStringLiteral("退院先マスタ更新に失敗しました。")},
        {QStringLiteral("M_EFCONV"), QStringLiteral("EF変換マスタ更新に失敗しました。")},
        {QStringLiteral("M_JOGAIDRUG"), QStringLiteral("除外薬剤マスタ更新に失敗しました。")},
        {QStringLiteral("M_YJSH"), QStringLiteral("薬価基準収載品目マスタ更新に失敗しました。")},
        {QStringLiteral("M_RDYJS_C"), QStringLiteral("レセ電薬価基準収載品目変換マスタ更新に失敗しました。")},
        {QStringLiteral("M_JOGAIDRUGHCU"), QStringLiteral("除外薬剤マスタ(HCU)更新に失敗しました。")},
    };
    return messages.value(list);
}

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
        while (i < n && t.at(i).unicode() >= 1 && t.at(i).unicode() <= 31)
            ++i;
    };
    skipControls();
    while (i < n) {
        QString field;
        if (t.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (t.at(i) == QLatin1Char('"')) {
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
            while (i < n && t.at(i).unicode() >= 32 && t.at(i) != QLatin1Char(','))
                ++i;
            field = t.mid(b, i - b);
        }
        list << field;
        skipControls();
        if (i < n && t.at(i) == QLatin1Char(',')) {
            ++i;
            skipControls();
        }
    }
}

QString TFrmFstMain::DecodeLineBreaks(const QString &text)
{
    QString r = text;
    r.replace(QStringLiteral("/\\"), QStringLiteral("\r\n"));
    return r;
}

QStringList TFrmFstMain::MasterLines(const QString &name)
{
    return SplitLines(ResourceText(QStringLiteral(":/masters/") + name + QStringLiteral(".csv")));
}

// A list missing from the program is a broken build: the load fails with
// its own message instead of ending the program.
bool TFrmFstMain::ShippedLines(const QString &name, QStringList &lines)
{
    try {
        lines = MasterLines(name);
        return true;
    } catch (const std::exception &) {
        Ui::warn(failMessage(name), kCaption, this);
        return false;
    }
}

// ------------------------------------------------------------ load frame

bool TFrmFstMain::RunMasterLoad(const QStringList &lines, const QString &message, LineNaming naming,
                                const std::function<void()> &before,
                                const std::function<void(const QStringList &fields)> &eachLine)
{
    LoadCursor cursor;
    QStringList fields;
    int lineNo = -1;
    std::optional<db::TransactionGuard> tx;
    try {
        tx.emplace(connection());
        if (before)
            before();
        for (int i = 0; i < lines.size(); ++i) {
            lineNo = i;
            // The extra field makes the list's own last field end in a comma.
            SplitCsvLine(fields, lines.at(i) + QStringLiteral(",999"));
            eachLine(fields);
        }
        lineNo = -1;
        tx->commit();
        return true;
    } catch (const UnfittableDate &) {
        tx.reset();
        connection().rollbackQuietly();
        Ui::warn(QStringLiteral("更新改定日付取得異常が発生しました。"), kCaption, this);
        return false;
    } catch (const std::exception &) {
        if (lineNo >= 0) {
            switch (naming) {
            case LineNaming::None:
                break;
            case LineNaming::FiveFields:
                Ui::plain(joinFields(fields, 5), this);
                break;
            case LineNaming::FourFields:
                Ui::plain(joinFields(fields, 4), this);
                break;
            case LineNaming::CodePair:
                Ui::plain(QString::number(lineNo) + QStringLiteral("件目") + fields.value(0) + QLatin1Char('/')
                              + fields.value(1),
                          this);
                break;
            }
        }
        tx.reset();
        connection().rollbackQuietly();
        Ui::warn(message, kCaption, this);
        return false;
    }
}

// ------------------------------------------------------------ 1 M_HKIJUN

bool TFrmFstMain::LoadEvaluationCriteria()
{
    QStringList lines;
    return ShippedLines(QStringLiteral("M_HKIJUN"), lines) && LoadEvaluationCriteria(lines);
}

bool TFrmFstMain::LoadEvaluationCriteria(const QStringList &lines)
{
    const RevisionDates rd = revisionDates(*this);
    db::Query q(connection());
    return RunMasterLoad(
        lines, failMessage(QStringLiteral("M_HKIJUN")), LineNaming::None,
        [&] {
            q.clear();
            q.add(QStringLiteral("DELETE FROM \"RIV2\".\"M_HKIJUN\""));
            q.execSql();
            q.clear();
            q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_HKIJUN\""));
            q.add(QStringLiteral(" (\"BKSYU\", \"RNO\", \"ATEN\", \"BTEN\", \"JOKEN\", \"STRDTM\", \"ENDDTM\")"));
            q.add(QStringLiteral(" VALUES (:BKSYU, :RNO, :ATEN, :BTEN, :JOKEN,"));
            q.add(QStringLiteral("  TO_TIMESTAMP(:STRDTM, 'YYYY-MM-DD'), TO_TIMESTAMP(:ENDDTM, 'YYYY-MM-DD'))"));
        },
        [&](const QStringList &f) {
            const int bksyu = IntField(f, 0), rno = IntField(f, 1), aten = IntField(f, 2), bten = IntField(f, 3),
                      joken = IntField(f, 4);
            const Fit fit = fitOrStop(FitRule::I, DateField(f, 5), DateField(f, 6), rd);
            q.setInt(QStringLiteral("BKSYU"), bksyu);
            q.setInt(QStringLiteral("RNO"), rno);
            q.setInt(QStringLiteral("ATEN"), aten);
            q.setInt(QStringLiteral("BTEN"), bten);
            q.setInt(QStringLiteral("JOKEN"), joken);
            q.setStr(QStringLiteral("STRDTM"), DayText(fit.start), 10);
            q.setStr(QStringLiteral("ENDDTM"), DayText(fit.end), 10);
            q.execSql();
        });
}

// ------------------------------------------------------------ 2 M_SYSTEM

bool TFrmFstMain::LoadSystemSettings()
{
    QStringList lines;
    return ShippedLines(QStringLiteral("M_SYSTEM"), lines) && LoadSystemSettings(lines);
}

bool TFrmFstMain::LoadSystemSettings(const QStringList &lines)
{
    db::Query test(connection());
    db::Query ins(connection());
    return RunMasterLoad(
        lines, failMessage(QStringLiteral("M_SYSTEM")), LineNaming::None,
        [&] {
            test.add(QStringLiteral("SELECT \"CODE\" FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = :CODE"));
            ins.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_SYSTEM\""));
            ins.add(QStringLiteral(" (\"CODE\", \"NUM1\", \"NUM2\", \"DBL1\", \"DBL2\", \"STR1\", \"STR2\", \"DTM1\", \"DTM2\")"));
            ins.add(QStringLiteral(" VALUES (:CODE, :NUM1, :NUM2, :DBL1, :DBL2, :STR1, :STR2,"));
            ins.add(QStringLiteral("  TO_TIMESTAMP(:DTM1, 'YYYY-MM-DD HH24:MI:SS'), TO_TIMESTAMP(:DTM2, 'YYYY-MM-DD HH24:MI:SS'))"));
        },
        [&](const QStringList &f) {
            const int code = IntField(f, 0), num1 = IntField(f, 1), num2 = IntField(f, 2);
            const double dbl1 = RealField(f, 3), dbl2 = RealField(f, 4);
            const QVariant str1 = TextOrNull(Field(f, 5)), str2 = TextOrNull(Field(f, 6));
            const QVariant dtm1 = TextOrNull(Field(f, 7)), dtm2 = TextOrNull(Field(f, 8));
            test.setInt(QStringLiteral("CODE"), code);
            if (exists(test))
                return;
            ins.setInt(QStringLiteral("CODE"), code);
            ins.setInt(QStringLiteral("NUM1"), num1);
            ins.setInt(QStringLiteral("NUM2"), num2);
            ins.setFloat(QStringLiteral("DBL1"), dbl1);
            ins.setFloat(QStringLiteral("DBL2"), dbl2);
            ins.setParam(QStringLiteral("STR1"), db::ParamType::Text, str1, 255);
            ins.setParam(QStringLiteral("STR2"), db::ParamType::Text, str2, 255);
            ins.setParam(QStringLiteral("DTM1"), db::ParamType::Text, dtm1, 19);
            ins.setParam(QStringLiteral("DTM2"), db::ParamType::Text, dtm2, 19);
            ins.execSql();
        });
}

// ------------------------------------------------------------ 3 M_HYOFLD

bool TFrmFstMain::LoadItemFields()
{
    QStringList lines;
    return ShippedLines(QStringLiteral("M_HYOFLD"), lines) && LoadItemFields(lines);
}

bool TFrmFstMain::LoadItemFields(const QStringList &lines)
{
    const RevisionDates rd = revisionDates(*this);
    db::Query q(connection());
    return RunMasterLoad(
        lines, failMessage(QStringLiteral("M_HYOFLD")), LineNaming::None,
        [&] {
            q.add(QStringLiteral("DELETE FROM \"RIV2\".\"M_HYOFLD\""));
            q.execSql();
            q.clear();
            q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_HYOFLD\""));
            q.add(QStringLiteral(" (\"BKSYU\", \"AB\", \"HYNO\", \"YDTESTR\", \"YDTEEND\", \"POS\", \"DSPKBN\", \"FLDNM\", \"TEN\","));
            q.add(QStringLiteral("  \"INSDTM\", \"INSUSERID\", \"UPDDTM\", \"UPDUSERID\")"));
            q.add(QStringLiteral(" VALUES (:BKSYU, :AB, :HYNO, TO_TIMESTAMP(:YDTESTR, 'YYYY-MM-DD'),"));
            q.add(QStringLiteral("  TO_TIMESTAMP(:YDTEEND, 'YYYY-MM-DD'), :POS, :DSPKBN, :FLDNM, :TEN,"));
            q.add(QStringLiteral("  NOW(), :INSUSERID, TO_TIMESTAMP(:UPDDTM, 'YYYY-MM-DD'), :UPDUSERID)"));
        },
        [&](const QStringList &f) {
            const int bksyu = IntField(f, 0), ab = IntField(f, 1), hyno = IntField(f, 2);
            const QDate s = DateField(f, 3), e = DateField(f, 4);
            const int pos = IntField(f, 5), dspkbn = IntField(f, 6);
            const QVariant fldnm = TextOrNull(Field(f, 7));
            const int ten = IntField(f, 8);
            const QVariant insUser = TextOrNull(Field(f, 10));
            const QString updDtm = DateTextOrEmptyDay(Field(f, 11));
            const QVariant updUser = TextOrNull(Field(f, 12));
            const Fit fit = fitOrStop(FitRule::IItems, s, e, rd);
            q.setInt(QStringLiteral("BKSYU"), bksyu);
            q.setInt(QStringLiteral("AB"), ab);
            q.setInt(QStringLiteral("HYNO"), hyno);
            q.setStr(QStringLiteral("YDTESTR"), DayText(fit.start), 10);
            q.setStr(QStringLiteral("YDTEEND"), DayText(fit.end), 10);
            q.setInt(QStringLiteral("POS"), pos);
            q.setInt(QStringLiteral("DSPKBN"), dspkbn);
            q.setParam(QStringLiteral("FLDNM"), db::ParamType::Text, fldnm, 30);
            q.setInt(QStringLiteral("TEN"), ten);
            q.setParam(QStringLiteral("INSUSERID"), db::ParamType::Text, insUser, 24);
            q.setStr(QStringLiteral("UPDDTM"), updDtm);
            q.setParam(QStringLiteral("UPDUSERID"), db::ParamType::Text, updUser, 24);
            q.execSql();
        });
}

// ------------------------------------------------------------ 4 M_HYONM

bool TFrmFstMain::LoadItemNames()
{
    QStringList lines;
    return ShippedLines(QStringLiteral("M_HYONM"), lines) && LoadItemNames(lines);
}

bool TFrmFstMain::LoadItemNames(const QStringList &lines)
{
    const RevisionDates rd = revisionDates(*this);
    db::Query q(connection());
    QSet<QString> keys;  // keys this load has written; the table was emptied first
    return RunMasterLoad(
        lines, failMessage(QStringLiteral("M_HYONM")), LineNaming::None,
        [&] {
            q.add(QStringLiteral("DELETE FROM \"RIV2\".\"M_HYONM\""));
            q.execSql();
            q.clear();
            q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_HYONM\""));
            q.add(QStringLiteral(" (\"BKSYU\", \"AB\", \"HYNO\", \"YDTESTR\", \"YDTEEND\", \"HYNM\", \"HYTEIGI\", \"HYKIJUN\", \"HYRYUI\","));
            q.add(QStringLiteral("  \"DELKBN\", \"INSDTM\", \"INSUSERID\", \"UPDDTM\", \"UPDUSERID\")"));
            q.add(QStringLiteral(" VALUES (:BKSYU, :AB, :HYNO, TO_TIMESTAMP(:YDTESTR, 'YYYY-MM-DD'),"));
            q.add(QStringLiteral("  TO_TIMESTAMP(:YDTEEND, 'YYYY-MM-DD'), :HYNM, :HYTEIGI, :HYKIJUN, :HYRYUI,"));
            q.add(QStringLiteral("  :DELKBN, NOW(), :INSUSERID, TO_TIMESTAMP(:UPDDTM, 'YYYY-MM-DD'), :UPDUSERID)"));
        },
        [&](const QStringList &f) {
            const int bksyu = IntField(f, 0), ab = IntField(f, 1), hyno = IntField(f, 2);
            const QDate s = DateField(f, 3), e = DateField(f, 4);
            const QVariant hynm = TextOrNull(Field(f, 5));
            // The help texts keep their blanks; only the line-break marks change.
            const QVariant teigi = TextOrNull(DecodeLineBreaks(RawField(f, 6)));
            const QVariant kijun = TextOrNull(DecodeLineBreaks(RawField(f, 7)));
            const QVariant ryui = TextOrNull(DecodeLineBreaks(RawField(f, 8)));
            const int delkbn = IntField(f, 9);
            const QVariant insUser = TextOrNull(Field(f, 11));
            const QString updDtm = DateTextOrEmptyDay(Field(f, 12));
            const QVariant updUser = TextOrNull(Field(f, 13));
            const Fit fit = fitOrStop(FitRule::IItems, s, e, rd);
            const QString key = QStringLiteral("%1|%2|%3|%4").arg(bksyu).arg(ab).arg(hyno).arg(DayText(fit.start));
            if (keys.contains(key))
                return;
            q.setInt(QStringLiteral("BKSYU"), bksyu);
            q.setInt(QStringLiteral("AB"), ab);
            q.setInt(QStringLiteral("HYNO"), hyno);
            q.setStr(QStringLiteral("YDTESTR"), DayText(fit.start), 10);
            q.setStr(QStringLiteral("YDTEEND"), DayText(fit.end), 10);
            q.setParam(QStringLiteral("HYNM"), db::ParamType::Text, hynm, 50);
            q.setParam(QStringLiteral("HYTEIGI"), db::ParamType::LongText, teigi);
            q.setParam(QStringLiteral("HYKIJUN"), db::ParamType::LongText, kijun);
            q.setParam(QStringLiteral("HYRYUI"), db::ParamType::LongText, ryui);
            q.setInt(QStringLiteral("DELKBN"), delkbn);
            q.setParam(QStringLiteral("INSUSERID"), db::ParamType::Text, insUser, 24);
            q.setStr(QStringLiteral("UPDDTM"), updDtm);
            q.setParam(QStringLiteral("UPDUSERID"), db::ParamType::Text, updUser, 24);
            q.execSql();
            keys.insert(key);
        });
}

// ------------------------------------------------------------ 5 M_BCTRL

bool TFrmFstMain::LoadFunctionRights()
{
    QStringList lines;
    return ShippedLines(QStringLiteral("M_BCTRL"), lines) && LoadFunctionRights(lines);
}

bool TFrmFstMain::LoadFunctionRights(const QStringList &lines)
{
    db::Query test(connection());
    db::Query ins(connection());
    return RunMasterLoad(
        lines, failMessage(QStringLiteral("M_BCTRL")), LineNaming::None,
        [&] {
            test.add(QStringLiteral("SELECT \"GRP\" FROM \"RIV2\".\"M_BCTRL\" WHERE \"GRP\" = :GRP AND \"NO\" = :NO"));
            ins.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_BCTRL\" (\"GRP\", \"NO\", \"KNAME\", \"RANK\")"));
            ins.add(QStringLiteral(" VALUES (:GRP, :NO, :KNAME, :RANK)"));
        },
        [&](const QStringList &f) {
            const int grp = IntField(f, 0), no = IntField(f, 1);
            const QVariant kname = TextOrNull(Field(f, 2));
            const int rank = IntField(f, 3);
            test.setInt(QStringLiteral("GRP"), grp);
            test.setInt(QStringLiteral("NO"), no);
            if (exists(test))
                return;
            ins.setInt(QStringLiteral("GRP"), grp);
            ins.setInt(QStringLiteral("NO"), no);
            ins.setParam(QStringLiteral("KNAME"), db::ParamType::Text, kname, 64);
            ins.setInt(QStringLiteral("RANK"), rank);
            ins.execSql();
        });
}

// ------------------------------------------------------------ 6 M_KBN

bool TFrmFstMain::LoadCodeLists()
{
    QStringList lines;
    return ShippedLines(QStringLiteral("M_KBN"), lines) && LoadCodeLists(lines);
}

bool TFrmFstMain::LoadCodeLists(const QStringList &lines)
{
    db::Query test(connection());
    db::Query ins(connection());
    db::Query upd(connection());
    return RunMasterLoad(
        lines, failMessage(QStringLiteral("M_KBN")), LineNaming::None,
        [&] {
            test.add(QStringLiteral("SELECT \"KBNGRP\" FROM \"RIV2\".\"M_KBN\" WHERE \"KBNGRP\" = :KBNGRP AND \"KBNNO\" = :KBNNO"));
            ins.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_KBN\""));
            ins.add(QStringLiteral(" (\"KBNGRP\", \"KBNNO\", \"KBNNM1\", \"KBNNM2\", \"KBNNUM1\", \"KBNNUM2\", \"KBNNUM3\","));
            ins.add(QStringLiteral("  \"KBNDBL1\", \"KBNDBL2\", \"KBNDTM1\", \"KBNDTM2\")"));
            ins.add(QStringLiteral(" VALUES (:KBNGRP, :KBNNO, :KBNNM1, :KBNNM2, :KBNNUM1, :KBNNUM2, :KBNNUM3,"));
            ins.add(QStringLiteral("  :KBNDBL1, :KBNDBL2, TO_TIMESTAMP(:KBNDTM1, 'YYYY-MM-DD'), TO_TIMESTAMP(:KBNDTM2, 'YYYY-MM-DD'))"));
            upd.add(QStringLiteral("UPDATE \"RIV2\".\"M_KBN\" SET"));
            upd.add(QStringLiteral("  \"KBNNM1\" = :KBNNM1, \"KBNNM2\" = :KBNNM2,"));
            upd.add(QStringLiteral("  \"KBNNUM1\" = :KBNNUM1, \"KBNNUM2\" = :KBNNUM2, \"KBNNUM3\" = :KBNNUM3,"));
            upd.add(QStringLiteral("  \"KBNDBL1\" = :KBNDBL1, \"KBNDBL2\" = :KBNDBL2,"));
            upd.add(QStringLiteral("  \"KBNDTM1\" = TO_TIMESTAMP(:KBNDTM1, 'YYYY-MM-DD'), \"KBNDTM2\" = TO_TIMESTAMP(:KBNDTM2, 'YYYY-MM-DD')"));
            upd.add(QStringLiteral(" WHERE \"KBNGRP\" = :KBNGRP AND \"KBNNO\" = :KBNNO"));
        },
        [&](const QStringList &f) {
            const int grp = IntField(f, 0), no = IntField(f, 1);
            const QVariant nm1 = TextOrNull(Field(f, 2)), nm2 = TextOrNull(Field(f, 3));
            const int num1 = IntField(f, 4), num2 = IntField(f, 5), num3 = IntField(f, 6);
            const double dbl1 = RealField(f, 7), dbl2 = RealField(f, 8);
            const QString dtm1 = DateTextOrEmptyDay(Field(f, 9)), dtm2 = DateTextOrEmptyDay(Field(f, 10));
            test.setInt(QStringLiteral("KBNGRP"), grp);
            test.setInt(QStringLiteral("KBNNO"), no);
            db::Query &q = exists(test) ? upd : ins;
            q.setInt(QStringLiteral("KBNGRP"), grp);
            q.setInt(QStringLiteral("KBNNO"), no);
            q.setParam(QStringLiteral("KBNNM1"), db::ParamType::Text, nm1, 64);
            q.setParam(QStringLiteral("KBNNM2"), db::ParamType::Text, nm2, 64);
            q.setInt(QStringLiteral("KBNNUM1"), num1);
            q.setInt(QStringLiteral("KBNNUM2"), num2);
            q.setInt(QStringLiteral("KBNNUM3"), num3);
            q.setFloat(QStringLiteral("KBNDBL1"), dbl1);
            q.setFloat(QStringLiteral("KBNDBL2"), dbl2);
            q.setStr(QStringLiteral("KBNDTM1"), dtm1);
            q.setStr(QStringLiteral("KBNDTM2"), dtm2);
            q.execSql();
        });
}

// ------------------------------------------------------------ 7 M_UCHIFLD

bool TFrmFstMain::LoadItemBreakdowns()
{
    QStringList lines;
    return ShippedLines(QStringLiteral("M_UCHIFLD"), lines) && LoadItemBreakdowns(lines);
}

bool TFrmFstMain::LoadItemBreakdowns(const QStringList &lines)
{
    const RevisionDates rd = revisionDates(*this);
    db::Query q(connection());
    return RunMasterLoad(
        lines, failMessage(QStringLiteral("M_UCHIFLD")), LineNaming::None,
        [&] {
            q.add(QStringLiteral("DELETE FROM \"RIV2\".\"M_UCHIFLD\""));
            q.execSql();
            q.clear();
            q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_UCHIFLD\""));
            q.add(QStringLiteral(" (\"BKSYU\", \"AB\", \"HYNO\", \"YDTESTR\", \"YDTEEND\", \"POS\", \"UNO\", \"UNM\","));
            q.add(QStringLiteral("  \"INSDTM\", \"INSUSERID\", \"UPDDTM\", \"UPDUSERID\")"));
            q.add(QStringLiteral(" VALUES (:BKSYU, :AB, :HYNO, TO_TIMESTAMP(:YDTESTR, 'YYYY-MM-DD'),"));
            q.add(QStringLiteral("  TO_TIMESTAMP(:YDTEEND, 'YYYY-MM-DD'), :POS, :UNO, :UNM,"));
            q.add(QStringLiteral("  NOW(), :INSUSERID, TO_TIMESTAMP(:UPDDTM, 'YYYY-MM-DD'), :UPDUSERID)"));
        },
        [&](const QStringList &f) {
            const int bksyu = IntField(f, 0), ab = IntField(f, 1), hyno = IntField(f, 2);
            const QDate s = DateField(f, 3), e = DateField(f, 4);
            const int pos = IntField(f, 5), uno = IntField(f, 6);
            const QVariant unm = TextOrNull(Field(f, 7));
            const QVariant insUser = TextOrNull(Field(f, 9));
            const QString updDtm = DateTextOrEmptyDay(Field(f, 10));
            const QVariant updUser = TextOrNull(Field(f, 11));
            const Fit fit = fitOrStop(FitRule::II, s, e, rd);
            if (fit.outcome == FitOutcome::Skipped)
                return;
            q.setInt(QStringLiteral("BKSYU"), bksyu);
            q.setInt(QStringLiteral("AB"), ab);
            q.setInt(QStringLiteral("HYNO"), hyno);
            q.setStr(QStringLiteral("YDTESTR"), DayText(fit.start), 10);
            q.setStr(QStringLiteral("YDTEEND"), DayText(fit.end), 10);
            q.setInt(QStringLiteral("POS"), pos);
            q.setInt(QStringLiteral("UNO"), uno);
            q.setParam(QStringLiteral("UNM"), db::ParamType::Text, unm, 50);
            q.setParam(QStringLiteral("INSUSERID"), db::ParamType::Text, insUser, 24);
            q.setStr(QStringLiteral("UPDDTM"), updDtm);
            q.setParam(QStringLiteral("UPDUSERID"), db::ParamType::Text, updUser, 24);
            q.execSql();
        });
}

// ------------------------------------------------------------ 8 M_TAISAKI

bool TFrmFstMain::LoadDischargeDestinationMaster()
{
    QStringList lines;
    return ShippedLines(QStringLiteral("M_TAISAKI"), lines) && LoadDischargeDestinationMaster(lines);
}

bool TFrmFstMain::LoadDischargeDestinationMaster(const QStringList &lines)
{
    const RevisionDates rd = revisionDates(*this);
    db::Query q(connection());
    return RunMasterLoad(
        lines, failMessage(QStringLiteral("M_TAISAKI")), LineNaming::None,
        [&] {
            q.add(QStringLiteral("DELETE FROM \"RIV2\".\"M_TAISAKI\""));
            q.execSql();
            q.clear();
            q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_TAISAKI\""));
            q.add(QStringLiteral(" (\"TSCD\", \"YDTESTR\", \"YDTEEND\", \"TSNM\", \"TSRNM\", \"ZKBN\", \"CZKBN\", \"KZKBN\", \"GRPKBN\","));
            q.add(QStringLiteral("  \"INSDTM\", \"INSUSERID\", \"UPDDTM\", \"UPDUSERID\")"));
            q.add(QStringLiteral(" VALUES (:TSCD, TO_TIMESTAMP(:YDTESTR, 'YYYY-MM-DD'), TO_TIMESTAMP(:YDTEEND, 'YYYY-MM-DD'),"));
            q.add(QStringLiteral("  :TSNM, :TSRNM, :ZKBN, :CZKBN, :KZKBN, :GRPKBN, NOW(), :INSUSERID, NULL, :UPDUSERID)"));
        },
        [&](const QStringList &f) {
            const int tscd = IntField(f, 0);
            const QDate s = DateField(f, 1), e = DateField(f, 2);
            const QVariant tsnm = TextOrNull(Field(f, 3)), tsrnm = TextOrNull(Field(f, 4));
            const int zkbn = IntField(f, 5), czkbn = IntField(f, 6), kzkbn = IntField(f, 7), grpkbn = IntField(f, 8);
            const QVariant insUser = TextOrNull(Field(f, 9)), updUser = TextOrNull(Field(f, 11));
            const Fit fit = fitOrStop(FitRule::III, s, e, rd);
            q.setInt(QStringLiteral("TSCD"), tscd);
            q.setStr(QStringLiteral("YDTESTR"), DayText(fit.start), 10);
            q.setStr(QStringLiteral("YDTEEND"), DayText(fit.end), 10);
            q.setParam(QStringLiteral("TSNM"), db::ParamType::Text, tsnm, 64);
            q.setParam(QStringLiteral("TSRNM"), db::ParamType::Text, tsrnm, 64);
            q.setInt(QStringLiteral("ZKBN"), zkbn);
            q.setInt(QStringLiteral("CZKBN"), czkbn);
            q.setInt(QStringLiteral("KZKBN"), kzkbn);
            q.setInt(QStringLiteral("GRPKBN"), grpkbn);
            q.setParam(QStringLiteral("INSUSERID"), db::ParamType::Text, insUser, 24);
            q.setParam(QStringLiteral("UPDUSERID"), db::ParamType::Text, updUser, 24);
            q.execSql();
        });
}

// ------------------------------------------------------------ 9 M_EFCONV

bool TFrmFstMain::LoadEfConversion()
{
    QStringList lines;
    return ShippedLines(QStringLiteral("M_EFCONV"), lines) && LoadEfConversion(lines);
}

bool TFrmFstMain::LoadEfConversion(const QStringList &lines)
{
    const RevisionDates rd = revisionDates(*this);
    db::Query q(connection());
    QSet<QString> keys;
    return RunMasterLoad(
        lines, failMessage(QStringLiteral("M_EFCONV")), LineNaming::FiveFields,
        [&] {
            // Evaluations of 2023 had A04 scored 2; that year's rules give 1.
            if (QDate::currentDate().year() == 2023) {
                q.add(QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" SET \"A04\" = 1 WHERE \"A04\" = 2 AND \"BKSYU\" IN (0,3)"));
                q.execSql();
                q.clear();
            }
            if (ColumnMissingB(QStringLiteral("M_EFCONV"), QStringLiteral("YDTESTR")))
                ExecStatements(connection(), QStringLiteral(
                    "ALTER TABLE \"RIV2\".\"M_EFCONV\" ADD COLUMN \"YDTESTR\" timestamp with time zone NOT NULL"
                    " DEFAULT TO_TIMESTAMP('1899-12-31','YYYY-MM-DD');\n"
                    "ALTER TABLE \"RIV2\".\"M_EFCONV\" ADD COLUMN \"YDTEEND\" timestamp with time zone;\n"
                    "ALTER TABLE \"RIV2\".\"M_EFCONV\" DROP CONSTRAINT \"M_EFCONV_pkey\";\n"
                    "ALTER TABLE \"RIV2\".\"M_EFCONV\" ADD CONSTRAINT \"M_EFCONV_pkey\""
                    " PRIMARY KEY (\"RDCD\", \"AB\", \"HYNO\", \"POS\", \"UNO\", \"YDTESTR\");"));
            if (ColumnMissingB(QStringLiteral("M_EFCONV"), QStringLiteral("H1ONLY")))
                ExecStatements(connection(), QStringLiteral(
                    "ALTER TABLE \"RIV2\".\"M_EFCONV\" ADD COLUMN \"H1ONLY\" integer NOT NULL DEFAULT 0;"));
            q.add(QStringLiteral("DELETE FROM \"RIV2\".\"M_EFCONV\""));
            q.execSql();
            q.clear();
            q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_EFCONV\""));
            q.add(QStringLiteral(" (\"RDCD\", \"AB\", \"HYNO\", \"POS\", \"UNO\", \"SKNM\", \"YDTESTR\", \"YDTEEND\", \"H1ONLY\", \"BKSYU\")"));
            q.add(QStringLiteral(" VALUES (:RDCD, :AB, :HYNO, :POS, :UNO, :SKNM, TO_TIMESTAMP(:YDTESTR, 'YYYY-MM-DD'),"));
            q.add(QStringLiteral("  TO_TIMESTAMP(:YDTEEND, 'YYYY-MM-DD'), :H1ONLY, :BKSYU)"));
        },
        [&](const QStringList &f) {
            const int rdcd = IntField(f, 0), ab = IntField(f, 1), hyno = IntField(f, 2), pos = IntField(f, 3),
                      uno = IntField(f, 4);
            const QVariant sknm = TextOrNull(Field(f, 5));
            const QDate s = DateField(f, 6), e = DateField(f, 7);
            const int h1only = IntField(f, 8), bksyu = IntField(f, 9);
            const Fit fit = fitOrStop(FitRule::IV, s, e, rd);
            const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                                    .arg(rdcd).arg(ab).arg(hyno).arg(pos).arg(uno).arg(DayText(fit.start)).arg(bksyu);
            if (keys.contains(key))
                return;
            q.setInt(QStringLiteral("RDCD"), rdcd);
            q.setInt(QStringLiteral("AB"), ab);
            q.setInt(QStringLiteral("HYNO"), hyno);
            q.setInt(QStringLiteral("POS"), pos);
            q.setInt(QStringLiteral("UNO"), uno);
            q.setParam(QStringLiteral("SKNM"), db::ParamType::Text, sknm, 254);
            q.setStr(QStringLiteral("YDTESTR"), DayText(fit.start), 10);
            q.setStr(QStringLiteral("YDTEEND"), DayText(fit.end), 10);
            q.setInt(QStringLiteral("H1ONLY"), h1only);
            q.setInt(QStringLiteral("BKSYU"), bksyu);
            q.execSql();
            keys.insert(key);
        });
}

// ------------------------------------------------------------ 10 M_JOGAIDRUG

bool TFrmFstMain::LoadExcludedDrugs()
{
    QStringList lines;
    return ShippedLines(QStringLiteral("M_JOGAIDRUG"), lines) && LoadExcludedDrugs(lines);
}

bool TFrmFstMain::LoadExcludedDrugs(const QStringList &lines)
{
    const RevisionDates rd = revisionDates(*this);
    db::Query q(connection());
    QSet<QString> keys;
    return RunMasterLoad(
        lines, failMessage(QStringLiteral("M_JOGAIDRUG")), LineNaming::FourFields,
        [&] {
            q.add(QStringLiteral("DELETE FROM \"RIV2\".\"M_JOGAIDRUG\""));
            q.execSql();
            q.clear();
            q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_JOGAIDRUG\" (\"RDCD\", \"YDTESTR\", \"YDTEEND\", \"DRUGNM\", \"FLG0\", \"FLG1\")"));
            q.add(QStringLiteral(" VALUES (:RDCD, TO_TIMESTAMP(:YDTESTR, 'YYYY-MM-DD'), TO_TIMESTAMP(:YDTEEND, 'YYYY-MM-DD'),"));
            q.add(QStringLiteral("  :DRUGNM, 1, 0)"));
        },
        [&](const QStringList &f) {
            const int rdcd = IntField(f, 0);
            const QDate s = DateField(f, 1), e = DateField(f, 2);
            const QVariant drugnm = TextOrNull(Field(f, 3));
            const Fit fit = fitOrStop(FitRule::V, s, e, rd);
            const QString key = QStringLiteral("%1|%2").arg(rdcd).arg(DayText(fit.start));
            if (keys.contains(key))
                return;
            q.setInt(QStringLiteral("RDCD"), rdcd);
            q.setStr(QStringLiteral("YDTESTR"), DayText(fit.start), 10);
            q.setStr(QStringLiteral("YDTEEND"), DayText(fit.end), 10);
            q.setParam(QStringLiteral("DRUGNM"), db::ParamType::Text, drugnm, 128);
            q.execSql();
            keys.insert(key);
        });
}

// ------------------------------------------------------------ 11 M_YJSH

bool TFrmFstMain::LoadDrugPriceList()
{
    QStringList lines;
    return ShippedLines(QStringLiteral("M_YJSH"), lines) && LoadDrugPriceList(lines);
}

bool TFrmFstMain::LoadDrugPriceList(const QStringList &lines)
{
    db::Query test(connection());
    db::Query ins(connection());
    return RunMasterLoad(
        lines, failMessage(QStringLiteral("M_YJSH")), LineNaming::FourFields,
        [&] {
            test.add(QStringLiteral("SELECT \"YJSCD\" FROM \"RIV2\".\"M_YJSH\" WHERE \"YJSCD\" = :YJSCD"));
            ins.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_YJSH\" (\"YJSCD\", \"SBNM\", \"KIKAK\", \"HINNM\")"));
            ins.add(QStringLiteral(" VALUES (:YJSCD, :SBNM, :KIKAK, :HINNM)"));
        },
        [&](const QStringList &f) {
            const QString yjscd = Field(f, 0);
            const QVariant sbnm = TextOrNull(Field(f, 1)), kikak = TextOrNull(Field(f, 2)),
                           hinnm = TextOrNull(Field(f, 3));
            test.setStr(QStringLiteral("YJSCD"), yjscd, 12);
            if (exists(test))
                return;
            ins.setStr(QStringLiteral("YJSCD"), yjscd, 12);
            ins.setParam(QStringLiteral("SBNM"), db::ParamType::Text, sbnm, 64);
            ins.setParam(QStringLiteral("KIKAK"), db::ParamType::Text, kikak, 128);
            ins.setParam(QStringLiteral("HINNM"), db::ParamType::Text, hinnm, 128);
            ins.execSql();
        });
}

// ------------------------------------------------------------ 12 M_RDYJS_C

bool TFrmFstMain::LoadReceiptDrugMap()
{
    QStringList lines;
    return ShippedLines(QStringLiteral("M_RDYJS_C"), lines) && LoadReceiptDrugMap(lines);
}

bool TFrmFstMain::LoadReceiptDrugMap(const QStringList &lines)
{
    db::Query test(connection());
    db::Query ins(connection());
    return RunMasterLoad(
        lines, failMessage(QStringLiteral("M_RDYJS_C")), LineNaming::CodePair,
        [&] {
            test.add(QStringLiteral("SELECT \"RDCD\" FROM \"RIV2\".\"M_RDYJS_C\" WHERE \"RDCD\" = :RDCD AND \"YJSCD\" = :YJSCD"));
            ins.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_RDYJS_C\" (\"RDCD\", \"YJSCD\") VALUES (:RDCD, :YJSCD)"));
        },
        [&](const QStringList &f) {
            const int rdcd = IntField(f, 0);
            const QString yjscd = Field(f, 1);
            test.setInt(QStringLiteral("RDCD"), rdcd);
            test.setStr(QStringLiteral("YJSCD"), yjscd, 12);
            if (exists(test))
                return;
            ins.setInt(QStringLiteral("RDCD"), rdcd);
            ins.setStr(QStringLiteral("YJSCD"), yjscd, 12);
            ins.execSql();
        });
}

// ------------------------------------------------------------ 13 M_JOGAIDRUG (HCU)

bool TFrmFstMain::LoadHcuExcludedDrugs()
{
    QStringList lines;
    return ShippedLines(QStringLiteral("M_JOGAIDRUGHCU"), lines) && LoadHcuExcludedDrugs(lines);
}

bool TFrmFstMain::LoadHcuExcludedDrugs(const QStringList &lines)
{
    const RevisionDates rd = revisionDates(*this);
    db::Query test(connection());
    db::Query ins(connection());
    db::Query upd(connection());
    return RunMasterLoad(
        lines, failMessage(QStringLiteral("M_JOGAIDRUGHCU")), LineNaming::FourFields,
        [&] {
            test.add(QStringLiteral("SELECT \"RDCD\" FROM \"RIV2\".\"M_JOGAIDRUG\""));
            test.add(QStringLiteral(" WHERE \"RDCD\" = :RDCD AND \"YDTESTR\" = TO_TIMESTAMP(:YDTESTR, 'YYYY-MM-DD')"));
            ins.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_JOGAIDRUG\" (\"RDCD\", \"YDTESTR\", \"YDTEEND\", \"DRUGNM\", \"FLG0\", \"FLG1\")"));
            ins.add(QStringLiteral(" VALUES (:RDCD, TO_TIMESTAMP(:YDTESTR, 'YYYY-MM-DD'), TO_TIMESTAMP(:YDTEEND, 'YYYY-MM-DD'),"));
            ins.add(QStringLiteral("  :DRUGNM, 0, 1)"));
            upd.add(QStringLiteral("UPDATE \"RIV2\".\"M_JOGAIDRUG\" SET \"FLG1\" = 1"));
            upd.add(QStringLiteral(" WHERE \"RDCD\" = :RDCD AND \"YDTESTR\" = TO_TIMESTAMP(:YDTESTR, 'YYYY-MM-DD')"));
        },
        [&](const QStringList &f) {
            const int rdcd = IntField(f, 0);
            const QDate s = DateField(f, 1), e = DateField(f, 2);
            const QVariant drugnm = TextOrNull(Field(f, 3));
            const Fit fit = fitOrStop(FitRule::VI, s, e, rd);
            test.setInt(QStringLiteral("RDCD"), rdcd);
            test.setStr(QStringLiteral("YDTESTR"), DayText(fit.start), 10);
            if (exists(test)) {
                upd.setInt(QStringLiteral("RDCD"), rdcd);
                upd.setStr(QStringLiteral("YDTESTR"), DayText(fit.start), 10);
                upd.execSql();
                return;
            }
            ins.setInt(QStringLiteral("RDCD"), rdcd);
            ins.setStr(QStringLiteral("YDTESTR"), DayText(fit.start), 10);
            ins.setStr(QStringLiteral("YDTEEND"), DayText(fit.end), 10);
            ins.setParam(QStringLiteral("DRUGNM"), db::ParamType::Text, drugnm, 128);
            ins.execSql();
        });
}

// ------------------------------------------------------------ first administrator

QString TFrmFstMain::AdministratorPassword()
{
    // Also when the window was never shown (batch run).
    if (FstrAPPath.isEmpty())
        FstrAPPath = GetAppDataFolder() + QStringLiteral("/RIV2/");
    QString value;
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
        if (!q.open().isEmpty())
            return true;
        const QString password = AdministratorPassword();
        tx.emplace(connection());
        q.clear();
        q.add(QStringLiteral("SELECT \"USERID\" FROM \"RIV2\".\"M_USER\" WHERE \"USERID\" = :USERID"));
        q.setStr(QStringLiteral("USERID"), QStringLiteral("admin"), 24);
        if (!q.open().isEmpty()) {
            q.clear();
            q.add(QStringLiteral("DELETE FROM \"RIV2\".\"M_USER\" WHERE \"USERID\" = :USERID"));
            q.setStr(QStringLiteral("USERID"), QStringLiteral("admin"), 24);
            q.execSql();
        }
        q.clear();
        q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_USER\""));
        q.add(QStringLiteral(" (\"USERID\", \"RNO\", \"ACTKBN\", \"PASSW\", \"USERKANA\", \"USERNM\", \"RANK\", \"DELKBN\","));
        q.add(QStringLiteral("  \"INSDTM\", \"INSUSERID\", \"UPDDTM\", \"UPDUSERID\")"));
        q.add(QStringLiteral(" VALUES (:USERID, 1, 1, :PASSW, :USERKANA, :USERNM, :RANK, 0, NOW(), 'admin', NULL, NULL)"));
        q.setStr(QStringLiteral("USERID"), QStringLiteral("admin"), 24);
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
