#pragma once
// Stays, patients and evaluations for the daily screens' tests.

#include "CoreDbTest.h"

#include <QDate>
#include <QString>

namespace daily {

class DailyTest : public testsupport::CoreDbTest {
protected:
    void ward(int BYOCD, const QString &name);
    void room(int BYOCD, int ROOMNO, const QString &name);
    void dept(int KACD, const QString &name, const QString &abbr);
    void patient(int ID, const QString &kana, const QString &name, int sex, const QString &birth);
    // A stretch row; the setters chain: S(1, 1001, "2024-06-01 10:00").kind(1).
    struct Stretch {
        Stretch(int no, int id, const char *start) : NTKNO(no), ID(id), nyu(QString::fromUtf8(start)) {}
        Stretch &chain(int n) { NNTKNO = n; NYUKBN = 2; return *this; }
        Stretch &at(int byo, int room, int ka = 1) { BYOCD = byo; ROOMNO = room; KACD = ka; return *this; }
        Stretch &kind(int k) { BKSYU = k; return *this; }
        Stretch &ends(const char *end, int how) { tai = QString::fromUtf8(end); TAIKBN = how; return *this; }
        Stretch &excluded() { JOGAI = 1; return *this; }
        Stretch &version(int rno, int nkbn) { RNO = rno; NKBN = nkbn; return *this; }
        int NTKNO = 0;
        int NNTKNO = 0;  // 0: its own chain
        int ID = 0;
        int BYOCD = 1;
        int ROOMNO = 101;
        int KACD = 1;
        int BKSYU = 0;
        QString nyu;      // 'yyyy-MM-dd hh:mm'
        QString tai;      // empty: open
        int TAIKBN = 0;
        int NYUKBN = 1;
        int JOGAI = 0;
        int RNO = 1;
        int NKBN = 1;
    };
    void stretch(const Stretch &s);
    // Inserts one D_INPDT row and returns its INPKNO.
    int evaluation(int NTKNO, int BKSYU, const QString &ndtm, int ACTKBN, int GAI = 0, int EFKFLG = 0,
                   int NKBN = 1);
    // Wards 1 and 2, rooms 101, 102, 201, departments 1 and 2.
    void organisation();
};

}  // namespace daily
