#pragma once
// Evaluation rules of the common module: revision index and start dates,
// thresholds, criteria judgement and scores, the emergency-admission state
// and the built-in day tables. No widgets here.

#include <QDateTime>
#include <QVector>
#include <array>
#include <span>

// ------------------------------------------------------------ thresholds

// Thresholds of one evaluation kind on one date.
struct TKijun {
    int ATEN = 0;   // A score at which the criterion is reached
    int BTEN = 0;   // B score at which the criterion is reached
    int JOKEN = 0;  // 0: both must be reached; other: either suffices
};

// Scores and criterion flags of one evaluation.
struct TJudgeResult {
    int A = 0;
    int B = 0;
    int C = 0;
    bool Meets = false;  // 基準以上
    bool Crit1 = false;  // 基準(1)以上 (2024)
    bool Crit2 = false;  // 基準(2)以上 (2024)
};

// Start of the revision of year `Year` (2014, 2016, ... 2024) from M_HKIJUN,
// or the built-in default. Uses gadoqCommon2.
QDateTime GetRevisionStartDate(int Year);
// Revision index 0..6 of the day of `Date`.
int GetRevisionIndex(const QDateTime &Date);
// Thresholds of kind `BKSYU` on the day of `Date` (M_HKIJUN, else built-in).
// Uses gadoqCommon. For a kind outside 0..4 without a row the result is zero.
TKijun GetKijun(int BKSYU, const QDateTime &Date);
// Same; for a kind outside 0..4 without a row `Kijun` is left as it was.
void GetKijun(int BKSYU, TKijun &Kijun, const QDateTime &Date);

// Thresholds of kind `BKSYU` and the revision index of every day from `From`
// to `To` (entry 0 is `From`), the same as GetKijun and GetRevisionIndex give
// day by day, from one read of M_HKIJUN. Uses gadoqCommon.
struct TDayKijun {
    TKijun Kijun;
    int Kptn = 0;
};
QVector<TDayKijun> GetKijunOfDays(int BKSYU, const QDate &From, const QDate &To);

// Built-in thresholds by revision index (rows) and kind 0..4 (columns).
inline constexpr TKijun BuiltinKijun[7][5] = {
    {{2, 3, 0}, {3, 7, 1}, {3, 3, 1}, {1, 0, 0}, {1, 10, 0}},
    {{2, 3, 0}, {3, 7, 0}, {3, 3, 0}, {1, 0, 0}, {1, 10, 0}},
    {{2, 3, 0}, {3, 4, 0}, {4, 3, 0}, {1, 0, 0}, {1, 10, 0}},
    {{2, 3, 0}, {3, 4, 0}, {4, 3, 0}, {1, 0, 0}, {0, 10, 0}},
    {{2, 3, 0}, {3, 4, 0}, {4, 3, 0}, {1, 0, 0}, {0, 10, 0}},
    {{2, 3, 0}, {3, 4, 0}, {3, 0, 0}, {1, 0, 0}, {0, 10, 0}},
    {{2, 3, 0}, {2, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 10, 0}},
};

// ------------------------------------------------------------- judgement

// Item arrays hold the chosen position of each item (its points): A 15
// entries, B 13, C 9, U the 13 sub-item flags of A06 at position 2.
//
// JudgeCriteria raises A06 of the caller's `A` by one when the 2024 bonus
// applies; give it a copy where the stored values must stay.
void JudgeCriteria(int Kptn, int BKSYU, std::span<int> A, std::span<const int> B,
                   std::span<const int> C, std::span<const int> U, int ATEN, int BTEN,
                   int JOKEN, TJudgeResult &Result);
inline void JudgeCriteria(int Kptn, int BKSYU, std::span<int> A, std::span<const int> B,
                          std::span<const int> C, std::span<const int> U, const TKijun &Kijun,
                          TJudgeResult &Result)
{
    JudgeCriteria(Kptn, BKSYU, A, B, C, U, Kijun.ATEN, Kijun.BTEN, Kijun.JOKEN, Result);
}

// B score: the plain sum before the 2020 revision and for kind 4; from it
// state × assistance for B02..B05 with B08..B11.
int CalcBScore(int Kptn, int BKSYU, std::span<const int> B);

// Revision-specific ways of meeting the criterion for callers that have the
// scores (general and community-care wards). B67 is B06 + B07.
bool JudgeExtraCriteria(int Kptn, int BKSYU, int AScore, int BScore, int CScore, int B67);

// ------------------------------------------------- emergency admission

// Mode of automatic input of the emergency item and C items: always 1.
int GetAutoInputMode();

// Entry 0: -9 not applicable, -1 window over, 0 no emergency transport,
// 1 emergency transport within the window. Entries 1..9 (C01..C09): -1 for
// kinds 1, 2, 4, 5, otherwise 0. `Mode` and `ID` are not used.
// Uses gadoqCommon (and gadoqCommon2 through GetRevisionIndex).
std::array<int, 10> GetEmergencyAdmissionState(int Mode, int NTKNO, int BKSYU, int ID,
                                               const QDateTime &NDTM);

// ------------------------------------------------------ built-in tables

// Days an event of item Cj counts from its day on, by revision index (rows)
// and item C1..C9 (columns). Indexes 0 and 1 have no counts.
inline constexpr int CItemDayCounts[7][9] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 7, 5, 5, 3, 2, 2, 0, 0},
    {7, 7, 4, 5, 3, 2, 2, 0, 0},
    {13, 12, 7, 11, 5, 5, 5, 2, 6},
    {13, 12, 7, 11, 5, 5, 5, 2, 6},
    {11, 9, 6, 10, 4, 5, 4, 2, 5},
};

// Look-back windows for C events, by window index 0, 1, 2.
inline constexpr int CItemLookBackDays[3] = {7, 13, 11};

// Emergency-admission windows in days counting the admission day, by
// window index 0, 1, 2.
inline constexpr int EmergencyAdmissionDays[3] = {2, 5, 2};

// Window index of a revision index: 2, 3 → 0; 4, 5 → 1; 6 → 2; -1 before 2.
inline constexpr int WindowIndexOf(int Kptn)
{
    return Kptn < 2 ? -1 : Kptn < 4 ? 0 : Kptn < 6 ? 1 : 2;
}

// Day count of item Cj (1..9) under revision index Kptn; 0 where none.
inline constexpr int CItemDayCount(int Kptn, int Cj)
{
    if (Cj < 1 || Cj > 9 || Kptn < 0)
        return 0;
    return CItemDayCounts[Kptn > 6 ? 6 : Kptn][Cj - 1];
}
