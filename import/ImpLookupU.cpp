/*
 * Fills the lookup sets with one query per master table, and rooms with a final query that reads
 * ward and room together.
 */
#include "ImpLookupU.h"

namespace csvimp {

void TLookup::load(db::Connection &c)
{
    db::Query q(c);
    // One query object is reused; each set is cleared first, so a second load replaces rather than
    // merges.
    auto keys = [&q](const QString &sql, QSet<int> &set) {
        q.clear();
        q.add(sql);
        const db::Dataset &d = q.open();
        set.clear();
        for (const auto &row : d.rows)
            set.insert(row[0].toInt());
    };
    // DISTINCT because one number can have several version rows.
    keys(QStringLiteral("SELECT DISTINCT \"ID\" FROM \"RIV2\".\"M_KANJA\" WHERE \"ACTKBN\" = 1 AND \"DELKBN\" = 0"), m_patients);
    keys(QStringLiteral("SELECT DISTINCT \"SHOCD\" FROM \"RIV2\".\"M_SHOKU\" WHERE \"ACTKBN\" = 1 AND \"DELKBN\" = 0"), m_staff);
    keys(QStringLiteral("SELECT \"BYOCD\" FROM \"RIV2\".\"M_BYOTO\""), m_wards);
    keys(QStringLiteral("SELECT \"KACD\" FROM \"RIV2\".\"M_KA\""), m_depts);
    q.clear();
    // Rooms are keyed by the (ward, room) pair, so the same room number in two wards stays two
    // entries.
    q.add(QStringLiteral("SELECT \"BYOCD\", \"ROOMNO\" FROM \"RIV2\".\"M_ROOM\""));
    const db::Dataset &d = q.open();
    m_rooms.clear();
    for (const auto &row : d.rows)
        m_rooms.insert({row[0].toInt(), row[1].toInt()});
}

}  // namespace csvimp
