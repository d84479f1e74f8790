#pragma once
// EF import tests: invented conversion, drug and mapping lists in place of
// the shipped samples, E and F files written into a temporary folder, and
// the steps of a run called as the dialog calls them.
//
// Lists (every version, from 1 October of 2014, 2018, 2020, 2022 and 2024,
// holds the same codes):
//   A items, general ward: 140000610 A01 pos 1 sub 1; 150000110 A06 pos 2
//     sub 1; 150000220 A06 pos 2 sub 5 (method I only); 111000070 item 70
//     pos 2; 111000080 item 80 pos 2; 620000001 A05 pos 2 (a drug code)
//   A item, ICU: 150428510 item 70 pos 2 (2024 only)
//   C items: 150100010 C1 sub 1; 150500010 C5; 150600010 C6; 150700020 C7
//     sub 2; 150700030 C7 sub 3
//   Drugs: 640000001 → YJS 1111001 成分Ａ (and 9999001 成分Ｚ, higher);
//     640000002 → 1111002 成分Ａ; 640000003 → 成分Ｂ; 640000004 → no name;
//     640000005 成分Ｃ excluded for general wards; 640000006 成分Ｄ excluded
//     for HCU; 640000007 成分Ｅ excluded for both; 640000008 not in the map.
//   Sub-item groups of C: C1 pos 1 (invented) and the shipped C7 pos 1.

#include "CoreDbTest.h"
#include "EfFiles.h"
#include "EfImportRun.h"
#include "OptionTablesU.h"
#include "Seed.h"
#include "ui/Ui.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace eftest {

using testsupport::EfAct;
using testsupport::efELine;
using testsupport::efFLine;

// Progress that records the status texts.
class RecordingProgress : public TEfProgress {
public:
    QStringList texts;
    void status(const QString &t) override { texts << t; }
};

// An E act of patient `id` on `day` (admitted 2024-11-01).
inline EfAct act(qint64 id, int dtkbn, int seqno, qint64 rdcd, const QDate &day = QDate(2024, 11, 5))
{
    EfAct a;
    a.dataId = id;
    a.nyu = QStringLiteral("20241101");
    a.dtkbn = dtkbn;
    a.seqno = seqno;
    a.rdcd = rdcd;
    a.day = day;
    return a;
}

class EfTest : public testsupport::CoreDbTest {
protected:
    // Without the evaluation sweep unless a test installs one.
    void SetUp() override;
    void TearDown() override;

    // Evaluation method: 1 (FHY2 0) or 2 (FHY2 1), in M_SYSTEM and the state.
    void setMethod(int method);
    // Writes the two files (names beginning En and Fn) and sets their paths.
    void files(const QStringList &e, const QStringList &f);

    // The load as the run does it, without the checks around it: version,
    // files read, used-drug months cleared, staging. Committed.
    void stage();
    // stage() followed by the rebuild (and the flags with method II).
    void stageAndRebuild();
    // The whole run with a recording UiScript.
    TEfRunResult run();

    // Rows of a query, each as its columns joined by '|'.
    QStringList rows(const QString &sql);
    // A digest of every table the run may write (and code 330).
    QString fingerprint();

    QTemporaryDir dir;
    TEfState st;
    RecordingProgress progress;
    std::unique_ptr<UiScript> ui;
};

}  // namespace eftest
