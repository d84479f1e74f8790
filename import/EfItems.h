#pragma once
// The day's A and C items from the staged EF data. The period's acts, drug
// registrations and C-item records are read once (LoadEfPeriodData); the
// collectors then work out one patient-day in memory, so the sweep and the
// rule tests call them directly. Widget-free; a collector that cannot finish
// raises TEfError with the message the user sees.

#include "db/Db.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVector>
#include <array>
#include <stdexcept>

// The EF import's evaluation side keeps its records in a namespace of its own.
namespace ef {

// A failure the EF import reports with its own text (and rolls back).
class TEfError : public std::runtime_error {
public:
    explicit TEfError(const QString &text, const QString &caption = QStringLiteral("EFファイル取込"))
        : std::runtime_error(text.toStdString()), m_text(text), m_caption(caption)
    {
    }
    QString text() const { return m_text; }
    QString caption() const { return m_caption; }

private:
    QString m_text;
    QString m_caption;
};

// What the rules of one run depend on.
struct TEfRules {
    int FHY2 = 1;    // 1 evaluation method II, 0 method I
    int FKptn = 6;   // revision index of the EF data
    int MaxIdx = 2;  // 0 below the 2020 revision, 1 for 2020 and 2022, 2 from 2024
    bool from2022() const { return FKptn >= 5; }
    // Special-treatment item number: A07 before the 2022 revision, A06 from it.
    int specialItem() const { return from2022() ? 6 : 7; }
    // Emergency-admission item number: A08 before the 2022 revision, A07 from it.
    int emergencyItem() const { return from2022() ? 7 : 8; }
};

// Revision-gate window index of a revision index (0 below 4, 1 for 4 and 5, 2 for 6).
int EfMaxIdx(int Kptn);

// One sub-item group (AB, HYNO, POS) with the flags U01..U13 of the day.
struct TUFldEF {
    int AB = 0;
    int HYNO = 0;
    int POS = 0;
    std::array<int, 13> USTS{};
};
using TUFldListEF = QVector<TUFldEF>;

// The items of the patient-day being built.
struct TrecACFld {
    int GAI = 0;
    std::array<int, 15> AFld{};
    std::array<int, 9> CFld{};
};

// Sub-item groups of kind 0 valid on `day` in AB, HYNO, POS order, flags 0;
// C groups only when `cOnly`.
TUFldListEF LoadBreakdownFields(db::Query &q, bool cOnly, const QDate &day);
// Index of the first entry (AB, HYNO, POS); -1 when none.
int FindBreakdownIndex(const TUFldListEF &list, int AB, int HYNO, int POS);
// Every flag of the list back to 0.
void ClearBreakdownFlags(TUFldListEF &list);

// ------------------------------------------------ the period's rows

// One staged act joined to the conversion master for a ward kind (BKSYU 0
// general, 1 HCU, 2 ICU); BKSYU -1: a leave act or a code without conversion.
struct TEfAct {
    int BKSYU = -1;
    int HYNO = 0;
    int POS = 0;
    int UNO = 0;
    int H1ONLY = 0;
};
struct TEfDayActs {
    bool leave = false;  // an overnight-leave act on the day
    QVector<TEfAct> acts;
};
// One registered injection drug of a patient-day (NULL flags read as high).
struct TEfDrug {
    int FLG0 = 0;
    int FLG1 = 0;
};
// One current C-item record with its current sub-item rows.
struct TEfCRecord {
    int OCKNO = 0;
    QDate DTE;
    std::array<int, 9> C{};
    QHash<int, std::array<int, 13>> subs;  // key HYNO * 100 + POS
};

struct TEfPeriodData {
    QHash<quint64, TEfDayActs> acts;             // by EfDayKey
    QHash<quint64, QVector<TEfDrug>> drugs;      // by EfDayKey
    QHash<int, QVector<TEfCRecord>> cRecords;    // by patient, oldest first
};
inline quint64 EfDayKey(qint64 ID, const QDate &day)
{
    return (quint64(quint32(ID)) << 32) | quint32(day.toJulianDay());
}

// Reads the acts of [from, to] joined to the conversion version `FYDTESTR`
// (invalid: none), the drug registrations of those days and the current C
// records from `from` − look-back + 1 to `to` with their sub-item rows.
// Four queries.
TEfPeriodData LoadEfPeriodData(db::Query &q, const TEfRules &rules, const QDate &FYDTESTR, const QDate &from,
                               const QDate &to);

// Drug registrations of the patient-day with FLG0 < flg0Limit and FLG1 < flg1Limit.
int CountUsedDrugs(const TEfPeriodData &data, qint64 ID, const QDate &day, int flg0Limit, int flg1Limit);

// ------------------------------------------------ collectors
// Each fills `rec` (and for general days the flags of `list`) for patient
// `ID` on `day`; `emergency` is the emergency-admission time of the stay
// (invalid: none). Raise TEfError.

// General and community-care days before the 2022 revision.
void CollectGeneralAItems(const TEfPeriodData &data, const TEfRules &rules, qint64 ID,
                          const QDateTime &emergency, const QDate &day, TrecACFld &rec, TUFldListEF &list);
// The same from the 2022 revision on, with the injections item A03.
void CollectGeneralAItems2022(const TEfPeriodData &data, const TEfRules &rules, qint64 ID, int flg0Limit,
                              int flg1Limit, const QDateTime &emergency, const QDate &day, TrecACFld &rec,
                              TUFldListEF &list);
// ICU days: every A item from the ICU codes.
void CollectICUAItems(const TEfPeriodData &data, qint64 ID, const QDate &day, TrecACFld &rec);
// HCU days: every A item from the HCU codes, the injections item A04.
void CollectHCUAItems(const TEfPeriodData &data, qint64 ID, int flg0Limit, int flg1Limit, const QDate &day,
                      TrecACFld &rec);
// C items of general and community-care days from the records in force.
void CollectCItems(const TEfPeriodData &data, const TEfRules &rules, qint64 ID, const QDate &day, TrecACFld &rec,
                   TUFldListEF &list);
// Copies the sub-item flags (HYNO, POS) of a record into the list's C entry;
// nothing when the record has no such row or the list no such entry.
void LoadCItemBreakdown(const TEfCRecord &record, int HYNO, int POS, TUFldListEF &list);

}  // namespace ef
