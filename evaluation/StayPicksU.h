#pragma once
// The department, ward and patient picks of the stay lists, as conditions on
// the stretch rows "D" of the list's query.

#include "db/Db.h"

// Adds ' AND D."KACD" = :KACD' with its value when KACD is not 0, and the
// same for BYOCD and ID.
void AddStayPicks(db::Query &q, int KACD, int BYOCD, int ID);
