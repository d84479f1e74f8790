#pragma once
// 様式５０の３: the units-per-day sheet of community-care wards (kind 3).

#include "FrmOut49_56U.h"

class TFrmOut50_3 : public TFrmUnitsPerDay {
    Q_OBJECT
public:
    explicit TFrmOut50_3(QWidget *owner = nullptr);
};
