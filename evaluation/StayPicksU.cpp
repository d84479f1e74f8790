/*
 * Appends an equality condition on the stretch alias D for each of department, ward and patient
 * that is not 0, binding its value under the same name as the column.
 */
#include "StayPicksU.h"

void AddStayPicks(db::Query &q, int KACD, int BYOCD, int ID)
{
    const struct {
        const char *field;
        int value;
    } picks[] = {{"KACD", KACD}, {"BYOCD", BYOCD}, {"ID", ID}};
    for (const auto &p : picks) {
        if (p.value == 0)
            continue;
        const QString name = QString::fromLatin1(p.field);
        q.add(QStringLiteral("   AND D.\"%1\" = :%1").arg(name));
        q.setInt(name, p.value);
    }
}
