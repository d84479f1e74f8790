/*
 * Reads and writes the nursing-summary print layout kept in M_SYSTEM rows, through one query that
 * the caller supplies and that every step resets before reuse. Loading reads the group rows
 * 2100–2117 in their stored order, then the comment row 2200 and the title row 2000. Saving writes
 * each group's list index back as its position, then updates 2000 and 2200. MoveSummaryGroup only
 * reorders the list in memory, so a move reaches storage only when the list is saved afterwards.
 */
#include "SummCtrlStore.h"

namespace summctrl {

namespace {
// Closes the query, clears its SQL text and drops bound parameters, so a query left open by an
// earlier step can take a new statement; openSystemRow and each update start with it.
void reset(db::Query &q)
{
    q.close();
    q.clear();
    q.clearParams();
}

// The one M_SYSTEM row `code` opened in `q`; false when it is missing.
bool openSystemRow(db::Query &q, int code)
{
    reset(q);
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = :CODE"));
    q.setInt(QStringLiteral("CODE"), code);
    q.open();
    return !q.isEmpty();
}
}  // namespace

TSummPrintControl LoadSummaryPrintControl(db::Query &q)
{
    TSummPrintControl c;
    reset(q);
    // BETWEEN includes both ends, so this covers up to eighteen codes; ordering by NUM2 gives the
    // list its stored order, which the save later renumbers from the list index.
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" BETWEEN 2100 AND 2117 ORDER BY \"NUM2\""));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        TSummGroupLine g;
        g.name = q.asStr(QStringLiteral("STR1"));
        // DBL1 is read as a float and truncated, so 1.0 marks a group as excluded while 0.5 reads
        // as 0 and the group is printed.
        g.excluded = int(q.data().asFloat(QStringLiteral("DBL1"))) != 0;
        g.code = q.asInt(QStringLiteral("CODE"));
        c.groups << g;
    }
    // Each optional row that is missing leaves the matching fields at the struct defaults instead
    // of failing.
    if (openSystemRow(q, 2200)) {
        c.comment1 = q.asStr(QStringLiteral("STR1"));
        c.comment2 = q.asStr(QStringLiteral("STR2"));
        c.contactsByNameOnly = q.asInt(QStringLiteral("NUM1")) == 1;
    }
    if (openSystemRow(q, 2000)) {
        c.title = q.asStr(QStringLiteral("STR1"));
        const int size = q.asInt(QStringLiteral("NUM2"));
        c.fontSize = size == 0 ? 12 : size;
        c.layout = int(q.data().asFloat(QStringLiteral("DBL2")));
        // Only exactly 1.0 counts as bold; a stored 2.0, for example, reads as not bold.
        c.bold = q.data().asFloat(QStringLiteral("DBL1")) == 1.0;
    }
    q.close();
    return c;
}

void SaveSummaryPrintControl(db::Query &q, const TSummPrintControl &c)
{
    // The position written is the list index, so NUM2 becomes 0, 1, 2 … in list order; a group
    // moved from index 3 up to index 2 is stored with NUM2 2.
    for (int i = 0; i < c.groups.size(); ++i) {
        reset(q);
        q.add(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM2\" = :NUM2, \"DBL1\" = :DBL1"));
        q.add(QStringLiteral(" WHERE \"CODE\" = :CODE"));
        q.setInt(QStringLiteral("CODE"), c.groups[i].code);
        q.setInt(QStringLiteral("NUM2"), i);
        q.setFloat(QStringLiteral("DBL1"), c.groups[i].excluded ? 1.0 : 0.0);
        q.execSql();
    }

    reset(q);
    q.add(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"STR1\" = :STR1"));
    q.add(QStringLiteral(" ,\"NUM2\" = :NUM2, \"DBL1\" = :DBL1, \"DBL2\" = :DBL2"));
    q.add(QStringLiteral(" WHERE \"CODE\" = :CODE"));
    q.setInt(QStringLiteral("CODE"), 2000);
    q.setStr(QStringLiteral("STR1"), c.title, 255);
    q.setInt(QStringLiteral("NUM2"), c.fontSize);
    q.setFloat(QStringLiteral("DBL1"), c.bold ? 1.0 : 0.0);
    q.setFloat(QStringLiteral("DBL2"), double(c.layout));
    q.execSql();

    reset(q);
    q.add(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"STR1\" = :STR1, \"STR2\" = :STR2"));
    q.add(QStringLiteral(" , \"NUM1\" = :NUM1"));
    q.add(QStringLiteral(" WHERE \"CODE\" = :CODE"));
    q.setInt(QStringLiteral("CODE"), 2200);
    q.setStr(QStringLiteral("STR1"), c.comment1, 255);
    q.setStr(QStringLiteral("STR2"), c.comment2, 255);
    q.setInt(QStringLiteral("NUM1"), c.contactsByNameOnly ? 1 : 0);
    q.execSql();
}

int MoveSummaryGroup(QList<TSummGroupLine> &groups, int index, int delta)
{
    const int to = index + delta;
    // Both the source and the target must be inside the list: index 0 with delta -1 gives to = -1
    // and returns 0 unchanged, as does the last index with delta +1.
    if (index < 0 || index >= groups.size() || to < 0 || to >= groups.size())
        return index;
    groups.swapItemsAt(index, to);
    // Returns the new index so the caller can keep the moved line current.
    return to;
}

}  // namespace summctrl
