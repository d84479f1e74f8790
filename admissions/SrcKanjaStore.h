#pragma once
// The patient search's one query: current patients matching the filters,
// each filter a typed parameter.

#include "db/Db.h"

#include <QDate>
#include <QString>

struct TPatientFilter {
    QString kana;  // reading (KANA), part
    QString adr;   // first address line, part
    QString tel;   // telephone or mobile number, part
    bool useBirth = false;
    QDate birth;
    int sex = 0;   // radio position: 0 all, 1 male, 2 female
};

// Blanks and control characters cut from both ends.
QString TrimFilterText(const QString &s);

// ID, KANA, NAME, SEX, POSTCD, ADR (both lines, at most 100 characters),
// TEL, BIRTH, KEITAI of every current undeleted patient the filter keeps;
// no order.
db::Dataset SearchPatientRows(const TPatientFilter &f);
