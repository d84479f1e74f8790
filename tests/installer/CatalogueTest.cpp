// The whole schema RIV2 of an installed database against the expected
// catalogue: tables with their comments and keys, every column with its
// type, NOT NULL, default and comment.

#include "InstallerFixture.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

using insttest::Installer;
using testsupport::PgHarness;

namespace {

// Both sides are reduced to this shape so that whole maps can be compared. A table maps to
// "comment|pk name|pk columns". A column row is "ordinal|column|type|notnull|default|comment", in
// ordinal order. The added map is filled only from the expected file.
struct Catalogue {
    QMap<QString, QString> tables;       // name -> comment|pk name|pk columns
    QMap<QString, QStringList> columns;  // table -> "ordinal|column|type|notnull|default|comment"
    QMap<QString, QStringList> added;    // table -> columns the upgrade adds
};

// A timestamp default is shown in the session's zone with its offset; the
// tables are created and read in the same zone, so the wall time is what counts.
QString normaliseDefault(const QString &d)
{
    // Matches a quoted date-time followed by a zone offset of ±HH or ±HH:MM, and keeps only the
    // date-time and the closing quote. For example, '2014-04-01 00:00:00+09' becomes '2014-04-01
    // 00:00:00'. A default without such a timestamp is returned unchanged. The regex is static, so
    // it is compiled once.
    static const QRegularExpression zone(QStringLiteral("([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8})[+-][0-9]{2}(:[0-9]{2})?'"));
    QString r = d;
    r.replace(zone, QStringLiteral("\\1'"));
    return r;
}

Catalogue expected()
{
    // TEST_DATA_DIR is pasted in as a string literal. A file that cannot be opened throws, which
    // fails the calling test.
    QFile f(QStringLiteral(TEST_DATA_DIR "/catalogue_expected.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("catalogue_expected.tsv missing");
    Catalogue c;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        // Lines that are empty or only blanks are skipped, so a blank line at the end of the file
        // adds nothing.
        if (line.trimmed().isEmpty())
            continue;
        QStringList p = line.split(QLatin1Char('\t'));
        // A table line carries the name, comment, key name and key columns. It is padded to 5
        // fields, so a missing trailing field becomes empty instead of indexing past the end.
        if (p[0] == QLatin1String("#TABLE")) {
            while (p.size() < 5)
                p << QString();
            c.tables[p[1]] = QStringList{p[2], p[3], p[4]}.join(QLatin1Char('|'));
            continue;
        }
        // A column line carries table, ordinal, column, type, notnull, default, comment and
        // marker, padded to 8 fields in the same way.
        while (p.size() < 8)
            p << QString();
        // The password column is widened by the upgrade so that a salted
        // hash fits; the creation script still says character varying(24).
        if (p[0] == QLatin1String("M_USER") && p[2] == QLatin1String("PASSW"))
            p[3] = QStringLiteral("character varying(255)");
        // Uses the same field order and the same default normalising as actual(), so equal schemas
        // give equal strings.
        c.columns[p[0]] << QStringList{p[1], p[2], p[3], p[4], normaliseDefault(p[5]), p[6]}.join(QLatin1Char('|'));
        // Only rows marked "upgrade" go into added, and only the second test reads it.
        if (p[7] == QLatin1String("upgrade"))
            c.added[p[0]] << p[2];
    }
    return c;
}

Catalogue actual(Installer &i)
{
    Catalogue c;
    // One row per ordinary table in RIV2. The key columns are joined in key order through WITH
    // ORDINALITY. The LEFT JOIN with COALESCE gives empty text to a table without a primary key.
    for (const QString &r : i.rows(QStringLiteral(
             "SELECT c.relname, COALESCE(obj_description(c.oid, 'pg_class'), ''), COALESCE(con.conname, ''),"
             " COALESCE((SELECT string_agg(a.attname, ',' ORDER BY k.ord)"
             "   FROM unnest(con.conkey) WITH ORDINALITY AS k(attnum, ord)"
             "   JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum), '')"
             "  FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
             "  LEFT JOIN pg_constraint con ON con.conrelid = c.oid AND con.contype = 'p'"
             " WHERE n.nspname = 'RIV2' AND c.relkind = 'r'"))) {
        // Splits at the first bar: the table name on the left, and "comment|pk name|pk columns" on
        // the right, matching the expected format.
        const int bar = r.indexOf(QLatin1Char('|'));
        c.tables[r.left(bar)] = r.mid(bar + 1);
    }
    db::Query q(i.conn());
    // attnum > 0 drops system columns and attisdropped drops removed ones. Ordering by attnum
    // makes each list follow column order, as the expected file does. NOT NULL is turned into YES
    // or NO.
    q.add(QStringLiteral(
        "SELECT c.relname AS tbl, a.attnum AS ord, a.attname AS col, format_type(a.atttypid, a.atttypmod) AS typ,"
        " a.attnotnull AS nn, COALESCE(pg_get_expr(d.adbin, d.adrelid), '') AS def,"
        " COALESCE(col_description(c.oid, a.attnum), '') AS cmt"
        "  FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace"
        "  LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum"
        " WHERE n.nspname = 'RIV2' AND c.relkind = 'r' AND a.attnum > 0 AND NOT a.attisdropped"
        " ORDER BY c.relname, a.attnum"));
    for (q.open(); !q.eof(); q.next())
        c.columns[q.asStr(QStringLiteral("tbl"))]
            << QStringList{q.asStr(QStringLiteral("ord")), q.asStr(QStringLiteral("col")), q.asStr(QStringLiteral("typ")),
                           q.value(QStringLiteral("nn")).toBool() ? QStringLiteral("YES") : QStringLiteral("NO"),
                           normaliseDefault(q.asStr(QStringLiteral("def"))), q.asStr(QStringLiteral("cmt"))}
                   .join(QLatin1Char('|'));
    return c;
}

}  // namespace

TEST(Catalogue, InstalledSchemaMatchesTheExpectedCatalogue)
{
    Installer i(PgHarness::instance().freshDatabase());
    const Catalogue want = expected();
    const Catalogue got = actual(i);

    // The key lists are compared first, so a table missing on either side is reported by name. The
    // count of 34 also guards against a truncated expected file.
    EXPECT_EQ(got.tables.keys(), want.tables.keys());
    EXPECT_EQ(want.tables.size(), 34);
    for (auto it = want.tables.cbegin(); it != want.tables.cend(); ++it) {
        // QMap::value gives an empty value for a missing key, so a table absent from got fails
        // here instead of throwing.
        EXPECT_EQ(got.tables.value(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(got.columns.value(it.key()), want.columns.value(it.key())) << it.key().toStdString();
    }
}

// This test needs no database: it checks the expected file against the creation scripts kept as
// resources.
TEST(Catalogue, UpgradeColumnsAreExactlyThoseTheScriptsLack)
{
    const Catalogue want = expected();
    for (auto it = want.columns.cbegin(); it != want.columns.cend(); ++it) {
        const QString script = TFrmFstMain::ResourceText(QStringLiteral(":/sql/") + it.key() + QStringLiteral(".sql"));
        for (const QString &col : it.value()) {
            const QString name = col.section(QLatin1Char('|'), 1, 1);
            // A column counts as present when its quoted name followed by a blank appears in the
            // script. Columns marked "upgrade" must be absent, and every other column must be
            // present.
            const bool inScript = script.contains(QLatin1Char('"') + name + QStringLiteral("\" "));
            EXPECT_EQ(inScript, !want.added.value(it.key()).contains(name)) << it.key().toStdString() << "." << name.toStdString();
        }
    }
}
