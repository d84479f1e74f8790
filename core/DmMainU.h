#pragma once
// The client's data module: the one database connection every screen uses.

#include "db/Db.h"

class TdmMAIN {
public:
    db::Connection ADOCPOST{QStringLiteral("ADOCPOST")};
};

extern TdmMAIN *dmMAIN;
