#pragma once
// The masters the CSV imports test their lines against, read once per run
// in a few queries instead of one per line.

#include "db/Db.h"

#include <QPair>
#include <QSet>

namespace csvimp {

class TLookup {
public:
    void load(db::Connection &c);
    // A current (ACTKBN 1, DELKBN 0) version of the number exists.
    bool PatientExists(int ID) const { return m_patients.contains(ID); }
    bool StaffExists(int SHOCD) const { return m_staff.contains(SHOCD); }
    bool WardExists(int BYOCD) const { return m_wards.contains(BYOCD); }
    bool RoomExists(int BYOCD, int ROOMNO) const { return m_rooms.contains({BYOCD, ROOMNO}); }
    bool DepartmentExists(int KACD) const { return m_depts.contains(KACD); }

private:
    QSet<int> m_patients, m_staff, m_wards, m_depts;
    QSet<QPair<int, int>> m_rooms;
};

}  // namespace csvimp
