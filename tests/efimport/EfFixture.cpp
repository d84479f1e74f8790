/*
 * Sets up and drives the EF import tests. SetUp empties the import tables, seeds conversion,
 * drug-name and exclusion masters for several revision periods, selects method 2 and switches the
 * EF sweep off; TearDown restores the default sweep. Tests write the E and F files with files(),
 * then import either step by step through stage() or stageAndRebuild(), or in one call through
 * run(), all sharing the settings in st. rows() and fingerprint() turn database contents into
 * strings for comparison, the latter covering every import table plus NUM1/NUM2 of system code
 * 330.
 */
#include "EfFixture.h"

namespace eftest {

using testsupport::insertRow;
using testsupport::Row;

namespace {

// A revision period as inclusive start and end dates, written into YDTESTR and YDTEEND.
struct Version {
    const char *from;
    const char *to;
};
// Revisions start on 1 October (the shipped thresholds).
const Version kVersions[] = {{"2014-10-01", "2016-09-30"},
                             {"2018-10-01", "2020-09-30"},
                             {"2020-10-01", "2022-09-30"},
                             {"2022-10-01", "2024-09-30"},
                             {"2024-10-01", "2999-12-31"}};

// One conversion row, copied into M_EFCONV once per period. Its fields fill the columns of the
// same names.
struct Conv {
    qint64 rdcd;
    int ab, hyno, pos, uno, h1only, bksyu;
};
// Eleven entries times five periods give 55 rows, each with SKNM set.
const Conv kConv[] = {
    {140000610, 0, 10, 1, 1, 0, 0}, {150000110, 0, 60, 2, 1, 0, 0}, {150000220, 0, 60, 2, 5, 1, 0},
    {111000070, 0, 70, 2, 0, 0, 0}, {111000080, 0, 80, 2, 0, 0, 0}, {620000001, 0, 50, 2, 0, 0, 0},
    {150100010, 2, 10, 1, 1, 0, 0}, {150500010, 2, 50, 1, 0, 0, 0}, {150600010, 2, 60, 1, 0, 0, 0},
    {150700020, 2, 70, 1, 2, 0, 0}, {150700030, 2, 70, 1, 3, 0, 0},
};

}  // namespace

void EfTest::SetUp()
{
    CoreDbTest::SetUp();
    // stage() reads M_IDTOSNO when intCust is 2, so that table has to exist.
    ASSERT_TRUE(EnsureIdToSnoTable());
    ASSERT_TRUE(dir.isValid());
    ui = std::make_unique<UiScript>();
    // Emptied so that each test starts from only the rows seeded here.
    for (const char *t : {"M_EFCONV", "M_JOGAIDRUG", "M_RDYJS_C", "M_YJSH", "D_EFDTE", "D_EFDATA", "D_USEDRUG"})
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"%1\"").arg(QLatin1String(t)));
    for (const Version &v : kVersions)
        for (const Conv &c : kConv)
            insertRow(conn(), QStringLiteral("M_EFCONV"),
                      Row{{QStringLiteral("RDCD"), c.rdcd},
                          {QStringLiteral("AB"), c.ab},
                          {QStringLiteral("HYNO"), c.hyno},
                          {QStringLiteral("POS"), c.pos},
                          {QStringLiteral("UNO"), c.uno},
                          {QStringLiteral("SKNM"), QStringLiteral("行為")},
                          {QStringLiteral("YDTESTR"), QString::fromLatin1(v.from)},
                          {QStringLiteral("YDTEEND"), QString::fromLatin1(v.to)},
                          {QStringLiteral("H1ONLY"), c.h1only},
                          {QStringLiteral("BKSYU"), c.bksyu}});
    // One extra conversion row valid only from 2024-10-01, with BKSYU 2 and, unlike the shared
    // rows, no SKNM.
    insertRow(conn(), QStringLiteral("M_EFCONV"),
              Row{{QStringLiteral("RDCD"), 150428510},
                  {QStringLiteral("AB"), 0},
                  {QStringLiteral("HYNO"), 70},
                  {QStringLiteral("POS"), 2},
                  {QStringLiteral("UNO"), 0},
                  {QStringLiteral("YDTESTR"), QStringLiteral("2024-10-01")},
                  {QStringLiteral("YDTEEND"), QStringLiteral("2999-12-31")},
                  {QStringLiteral("H1ONLY"), 0},
                  {QStringLiteral("BKSYU"), 2}});

    // 640000001 maps to two YJS codes, so a lookup by that RDCD can yield two names.
    const std::pair<qint64, const char *> map[] = {{640000001, "1111001"}, {640000001, "9999001"}, {640000002, "1111002"},
                                                    {640000003, "2222001"}, {640000004, "4444001"}, {640000005, "5555001"},
                                                    {640000006, "6666001"}, {640000007, "7777001"}};
    for (const auto &[rdcd, yjs] : map)
        insertRow(conn(), QStringLiteral("M_RDYJS_C"),
                  Row{{QStringLiteral("RDCD"), rdcd}, {QStringLiteral("YJSCD"), QString::fromLatin1(yjs)}});
    // 1111001 and 1111002 share one name, while the mapped 4444001 has none, which gives a drug
    // with a code but no name.
    const std::pair<const char *, QString> names[] = {
        {"1111001", QStringLiteral("成分Ａ")}, {"1111002", QStringLiteral("成分Ａ")}, {"9999001", QStringLiteral("成分Ｚ")},
        {"2222001", QStringLiteral("成分Ｂ")}, {"5555001", QStringLiteral("成分Ｃ")}, {"6666001", QStringLiteral("成分Ｄ")},
        {"7777001", QStringLiteral("成分Ｅ")}};
    for (const auto &[yjs, nm] : names)
        insertRow(conn(), QStringLiteral("M_YJSH"), Row{{QStringLiteral("YJSCD"), QString::fromLatin1(yjs)}, {QStringLiteral("SBNM"), nm}});
    // The three excluded drugs carry the FLG0/FLG1 pairs 1/0, 0/1 and 1/1. The same rows are added
    // for periods starting 2022-10-01 and 2024-10-01.
    const std::tuple<qint64, int, int> excluded[] = {{640000005, 1, 0}, {640000006, 0, 1}, {640000007, 1, 1}};
    for (const char *from : {"2022-10-01", "2024-10-01"})
        for (const auto &[rdcd, f0, f1] : excluded)
            insertRow(conn(), QStringLiteral("M_JOGAIDRUG"),
                      Row{{QStringLiteral("RDCD"), rdcd},
                          {QStringLiteral("YDTESTR"), QString::fromLatin1(from)},
                          {QStringLiteral("YDTEEND"), QStringLiteral("2999-12-31")},
                          {QStringLiteral("FLG0"), f0},
                          {QStringLiteral("FLG1"), f1}});

    // A C1 sub-item group beside the shipped C7 one.
    for (const Version &v : {Version{"2022-10-01", "2024-09-30"}, Version{"2024-10-01", "2300-12-31"}})
        testsupport::insertItemMaster(conn(), QStringLiteral("M_UCHIFLD"),
                                      testsupport::ItemKey{0, 2, 10, QString::fromLatin1(v.from), QString::fromLatin1(v.to)},
                                      Row{{QStringLiteral("POS"), 1}, {QStringLiteral("UNO"), 1}, {QStringLiteral("UNM"), QStringLiteral("開頭")}});

    // setMethod(2) writes the method and reloads st. SetEFSweep(nullptr) keeps the sweep off for
    // the whole test until TearDown.
    st.user = QStringLiteral("admin");
    setMethod(2);
    SetEFSweep(nullptr);
}

void EfTest::TearDown()
{
    // Restores the default sweep before the base teardown, so the next test does not inherit the
    // disabled one.
    SetEFSweep(DefaultEFSweep());
    CoreDbTest::TearDown();
}

void EfTest::setMethod(int method)
{
    // Only method 2 writes 1, and any other value writes 0. st is then reloaded, so the change
    // takes effect within the running test.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM1\" = %1 WHERE \"CODE\" = 310").arg(method == 2 ? 1 : 0));
    LoadEFSettings(conn(), st);
}

void EfTest::files(const QStringList &e, const QStringList &f)
{
    // Both files go into the temporary directory under fixed names, replacing any earlier ones,
    // and their paths are stored in st for the import.
    st.pathE = dir.filePath(QStringLiteral("EnTest.txt"));
    st.pathF = dir.filePath(QStringLiteral("FnTest.txt"));
    ASSERT_TRUE(testsupport::writeEfFile(st.pathE, e));
    ASSERT_TRUE(testsupport::writeEfFile(st.pathF, f));
}

void EfTest::stage()
{
    // The master version is picked from the E file's first line and today's date. It runs first,
    // because the steps below read fields of st.
    DetermineEFMasterVersion(conn(), st, ReadEFFirstLine(st.pathE), QDate::currentDate());
    TEfIdMap map;
    map.intCust = st.intCust;
    map.addValue = st.addValue;
    // The ID-to-SNO map is filled only when intCust is 2; otherwise it stays empty.
    if (st.intCust == 2) {
        db::Query q(conn());
        q.add(QStringLiteral("SELECT \"ID\", \"SNO\" FROM \"RIV2\".\"M_IDTOSNO\""));
        for (q.open(); !q.eof(); q.next())
            map.idToSno.insert(q.asInt(QStringLiteral("ID")), q.asInt(QStringLiteral("SNO")));
    }
    const TEfFiles f = ReadEFFiles(st.pathE, st.pathF, map, &progress);
    // Clearing the used-drug months and loading share one transaction, committed only after both
    // calls return.
    db::TransactionGuard tx(conn());
    ClearUsedDrugMonths(conn(), st.versionDay, st.versionDay);
    LoadEFFiles(conn(), st, f, progress);
    tx.commit();
}

void EfTest::stageAndRebuild()
{
    stage();
    // The rebuild runs in its own transaction after stage() has committed. Emergency flags are
    // refreshed only when FHY2 is 1.
    db::TransactionGuard tx(conn());
    RebuildOperationRecords(conn(), st, progress);
    if (st.FHY2 == 1)
        RefreshEmergencyAdmissionFlags(conn(), st, progress);
    tx.commit();
}

TEfRunResult EfTest::run()
{
    // The whole import in one call, without the manual transactions that stage() opens.
    return RunEFImport(conn(), st, progress);
}

QStringList EfTest::rows(const QString &sql)
{
    db::Query q(conn());
    q.add(sql);
    QStringList out;
    for (q.open(); !q.eof(); q.next()) {
        QStringList cols;
        // Reads the current record's raw values. NULL is spelled out so it differs from an empty
        // string, and columns are joined by '|', for example 1|NULL|x.
        for (const QVariant &v : q.data().rows[q.data().recNo()])
            cols << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        out << cols.join(QLatin1Char('|'));
    }
    return out;
}

QString EfTest::fingerprint()
{
    QStringList parts;
    for (const char *t : {"D_EFDTE", "D_EFDATA", "D_USEDRUG", "D_OPEDT", "D_OPEDTU", "D_NTDATA", "D_INPDT", "D_INPDTU"})
        parts << scalar(QStringLiteral("SELECT COUNT(*) || ':' || COALESCE(md5(string_agg(T::text, ',' ORDER BY T::text)), '')"
                                       " FROM \"RIV2\".\"%1\" T")
                            .arg(QLatin1String(t)));
    // Adds NUM1/NUM2 of system code 330 after the table parts, and every part is joined by a
    // space.
    parts << scalar(QStringLiteral("SELECT \"NUM1\" || '/' || \"NUM2\" FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 330"));
    return parts.join(QLatin1Char(' '));
}

}  // namespace eftest
