#pragma once
// Discharge destinations (M_TAISAKI) as the discharge reports and the ward
// forms read them: the destination-period check, the master read once, and
// the two look-ups (short label with the death row apart, or the whole name).
//
// The master comes in versions (all rows of one version share one validity
// period; a new version may renumber and reword). An aggregate over a period
// therefore needs the whole period inside one version. Validity is compared
// on 'yyyy-MM-dd' day texts read on the server.

#include "ReportKitU.h"

#include <QDate>
#include <QList>
#include <QString>

class QWidget;

namespace rpt {

// Order warning of the discharge reports (the ward forms use the report
// kit's "抽出開始日が抽出終了日より大きくなっています。").
QString DestinationOrderMessage();

// The destination-period check: the start not after the end (else
// `orderMessage`, then `focusStart`), a version valid at each end (else
// "評価有効期間エラーが発生しました。") and both ends in the same version (else
// the message naming both versions' periods). Warnings captioned `caption`.
// `version` gets the start's version when the check passes.
bool CheckDestinationPeriod(db::Query &q, const QDate &from, const QDate &to, const QString &caption,
                            const QString &orderMessage = DestinationOrderMessage(),
                            const std::function<void()> &focusStart = {}, QWidget *parent = nullptr,
                            TMasterPeriod *version = nullptr);

// Death-like codes (990, "死亡時同様上記集計に含めたくない場合", stored for every
// death, and any code above 989) count among no destination.
constexpr int kDeathLikeCode = 990;
inline bool IsDeathLikeCode(int TSCD) { return TSCD > 989; }

// One row of the master.
struct TDestination {
    int TSCD = 0;
    QString YDTESTR;  // 'yyyy-MM-dd'
    QString YDTEEND;  // 'yyyy-MM-dd'; empty when NULL (valid on no day)
    QString TSNM;
    QString TSRNM;
    int ZKBN = 0;    // home-return class of general wards: 0 home
    int CZKBN = 0;   // the same for community-care wards
    int KZKBN = 0;   // the same for rehabilitation wards
    int GRPKBN = 0;  // destination group of the rehabilitation forms (99 death-like)
    bool validOn(const QString &day) const { return !YDTEEND.isEmpty() && YDTESTR <= day && day <= YDTEEND; }
};

// Every row of the master, read in one query (code order).
class TDestinationMaster {
public:
    void load(db::Query &q);
    // The row of `TSCD` valid on `day` ('yyyy-MM-dd'); null when none.
    const TDestination *find(int TSCD, const QString &day) const;
    // Rows of the version that starts on `versionStart`, in code order.
    QList<TDestination> versionRows(const QString &versionStart) const;
    // Rows valid on `day`, in code order.
    QList<TDestination> validRows(const QString &day) const;
    const QList<TDestination> &rows() const { return m_rows; }

private:
    QList<TDestination> m_rows;
};

// Result of a destination look-up.
struct recKbn {
    QString KBNNM;
    int ZAI = 0;         // home-return class (ZKBN)
    bool found = false;  // a destination row stood behind the label
};

// The discharged-patient list's look-up: 990 gives "死亡" and class 1 without
// the master; another code the first three characters of the name valid on
// `day` ("(1)", "(10") and its class; none: empty and class 0.
recKbn ShortDestination(const TDestinationMaster &m, int TSCD, const QString &day);
// The movements list's look-up: the whole name and class valid on `day`, 990
// like any other code; none: empty and class 0.
recKbn FullDestination(const TDestinationMaster &m, int TSCD, const QString &day);
// A return home for the official rate: a valid destination of class 0. A code
// without a valid row is no return home (it would inflate the rate).
inline bool IsHomeReturn(const recKbn &k) { return k.found && k.ZAI == 0; }
// The label of a file: every "(" and ")" removed ("(10" → "10", "(99)" → "99").
QString DestinationFileLabel(const QString &label);

}  // namespace rpt
