#pragma once
// The condition dialog of the daily evaluation lists (日別患者評価一覧出力):
// day, kind, ward and department and the four counting options; the list
// itself comes from the screen below it.

#include "DayKanStore.h"
#include "FrmReportDlgU.h"

class QCheckBox;

class TFrmDayListDlg : public TFrmReportDlg {
    Q_OBJECT
public:
    // `kinds` evaluation kinds to pick from; failures are shown under
    // `errorCaption`.
    TFrmDayListDlg(QWidget *owner, const char *name, int kinds, const QString &errorCaption);

    QCheckBox *cbYuko;
    QCheckBox *cbJogai;
    QCheckBox *cbTAI;
    QCheckBox *cbNTai;

    int FCKBDSP = 0;

    void FormShow() override;
    void InitConditions();
    TDayKanCond Conditions() const;
    bool LoadEvaluations();
    void WriteCsv();
    void PrintList();
    void bbtnCSVClick() override;
    void bbtnPrintClick() override;
    void cbTAIClick();

protected:
    // The list of the conditions: read, its line count, as CSV, drawn.
    virtual void load(db::Query &q, const TDayKanCond &c) = 0;
    virtual qsizetype lineCount() const = 0;
    virtual QStringList csvLines(const TDayKanCond &c) const = 0;
    virtual void draw(TplPrev &prev, const TDayKanCond &c, const QString &printTime) const = 0;

private:
    void run(bool csv);
    QString m_errorCaption;
};
